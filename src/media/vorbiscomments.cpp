/*
 * Parses Vorbis comments into TagFacts, the way Ogg readers need them. applyVorbisComment splits
 * "KEY=value", fills names and numbers, and hands picture values to strictBase64; a decoded
 * METADATA_BLOCK_PICTURE then goes through pictureFromBlock, which walks the block with
 * BigEndianReader.
 */
#include "media/vorbiscomments.h"

#include <QtEndian>

namespace lyrio {

namespace {

// Holds a reference to the data, so that array must outlive the reader; every step checks what
// remains first, so the position never passes the end.
class BigEndianReader {
public:
    explicit BigEndianReader(const QByteArray& data)
        : m_data(data)
    {
    }

    [[nodiscard]] qint64 remaining() const { return m_data.size() - m_position; }
    // Skips a 32-bit length and that many bytes; false when they are not there.
    [[nodiscard]] bool skipCounted()
    {
        const std::optional<qint64> length = number();
        // Both sides are qint64, so a 32-bit length of up to 4 GiB compares without overflow.
        if (!length || *length > remaining())
            return false;
        m_position += *length;
        return true;
    }
    [[nodiscard]] std::optional<qint64> number()
    {
        if (remaining() < 4)
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(m_data.constData() + m_position);
        m_position += 4;
        return value;
    }
    [[nodiscard]] bool skip(qint64 bytes)
    {
        if (bytes > remaining())
            return false;
        m_position += bytes;
        return true;
    }
    // Does not advance; it is used only for the last field.
    [[nodiscard]] QByteArray take(qint64 bytes) const { return m_data.mid(m_position, bytes); }

private:
    const QByteArray& m_data;
    qint64 m_position = 0;
};

bool isBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype letters = text.size();
    // Drops at most two trailing "=": for "A===" it stops with two letters left, and the "=" at
    // index 1 then fails the alphabet check below.
    while (letters > 0 && text.size() - letters < 2 && text.at(letters - 1) == '=')
        --letters;
    for (qsizetype i = 0; i < letters; ++i) {
        if (!isBase64Letter(text.at(i)))
            return std::nullopt;
    }
    // Qt's aborting mode rejects what the letter scan lets through, such as padding in the wrong
    // place.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QByteArray> pictureFromBlock(const QByteArray& block)
{
    BigEndianReader reader(block);
    // The picture type is not used; media type and description are skipped,
    // then width, height, colour depth and colour count.
    if (!reader.skip(4) || !reader.skipCounted() || !reader.skipCounted() || !reader.skip(16))
        return std::nullopt;
    const std::optional<qint64> length = reader.number();
    // A data length past the end gives nothing rather than a cut-off image.
    if (!length || *length > reader.remaining())
        return std::nullopt;
    return reader.take(*length);
}

void applyVorbisComment(const QByteArray& comment, TagFacts& facts)
{
    qsizetype keyStart = 0;
    // Leading "=" are skipped, so "=TITLE=Song" has keyStart 1, its "=" at 6, the key "TITLE" and
    // the value "Song".
    while (keyStart < comment.size() && comment.at(keyStart) == '=')
        ++keyStart;
    const qsizetype equals = comment.indexOf('=', keyStart);
    if (equals < 0)
        return;
    const QByteArray value = comment.mid(equals + 1);
    const QString text = QString::fromUtf8(value);
    // A blank value returns before any key is matched, so an earlier value of the same key
    // survives.
    if (text.trimmed().isEmpty())
        return;
    const QString key = QString::fromUtf8(comment.mid(keyStart, equals - keyStart)).toUpper();
    if (key == QLatin1String("TITLE")) {
        facts.title = text;
    } else if (key == QLatin1String("ARTIST")) {
        facts.artist = text;
    } else if (key == QLatin1String("ALBUM")) {
        facts.album = text;
    } else if (key == QLatin1String("ALBUMARTIST") || key == QLatin1String("ALBUM ARTIST")) {
        facts.albumFacts.albumArtist = text;
    } else if (key == QLatin1String("DISCNUMBER")) {
        facts.albumFacts.disc = leadingNumber(text);
    } else if (key == QLatin1String("TRACKNUMBER")) {
        facts.albumFacts.number = leadingNumber(text);
    } else if (key == QLatin1String("DATE")) {
        facts.albumFacts.year = leadingYear(text);
    } else if (key == QLatin1String("COMPILATION")) {
        facts.albumFacts.compilation = flagIsSet(text);
    } else if (key == QLatin1String("METADATA_BLOCK_PICTURE")) {
        // Picture keys decode the raw value bytes, not the UTF-8 text.
        if (const auto block = strictBase64(value)) {
            if (auto picture = pictureFromBlock(*block))
                facts.art = std::move(*picture);
        }
    } else if (key == QLatin1String("COVERART")) {
        if (auto image = strictBase64(value))
            facts.art = std::move(*image);
    }
}

} // namespace lyrio
