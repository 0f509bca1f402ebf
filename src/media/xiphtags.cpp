#include "media/cachedfilestream.h"
#include "media/flacframes.h"
#include "media/formatreaders.h"
#include "media/vorbiscomments.h"

#include <QFile>

#include <algorithm>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/xiphcomment.h>

namespace lyrio {

namespace {

constexpr int opusRate = 48000;
// OpusHead: magic (8), version, channel count, then the pre-skip in samples
// at 48 kHz (16 bits, little-endian).
constexpr unsigned int preSkipOffset = 10;
constexpr unsigned int opusHeadSize = 19;

std::optional<QByteArray> firstPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    if (pictures.isEmpty())
        return std::nullopt;
    const TagLib::ByteVector data = pictures.front()->data();
    return QByteArray(data.data(), qsizetype(data.size()));
}

// The comments by the rules of Ogg Vorbis comments, and the first picture:
// of `pictures` (a FLAC file's PICTURE blocks), else of the comments.
TagFacts commentFacts(TagLib::Ogg::XiphComment* comment, const TagLib::List<TagLib::FLAC::Picture*>& pictures = {})
{
    TagFacts facts;
    if (comment) {
        for (const auto& [key, values] : comment->fieldListMap()) {
            const QByteArray prefix = QByteArray(key.toCString(true)) + '=';
            for (const TagLib::String& value : values)
                applyVorbisComment(prefix + value.toCString(true), facts);
        }
    }
    if (auto art = firstPicture(pictures))
        facts.art = std::move(art);
    else if (auto commented = comment ? firstPicture(comment->pictureList()) : std::nullopt)
        facts.art = std::move(commented);
    return facts;
}

// The granule position of the last whole page: the number of samples up to
// its end, counted from the stream's start (for Opus, at 48 kHz and with the
// pre-skip). A page cut short by the end of the file is passed over, as a
// decoder cannot play it. Pages are at most 65,307 bytes long: the last
// whole one starts in the last two page lengths of an intact or cut file.
std::optional<qint64> lastGranule(TagLib::File& file)
{
    constexpr long tailSize = 2 * 65307;
    constexpr qsizetype headerSize = 27;
    const long length = file.length();
    const long start = std::max(0L, length - tailSize);
    file.seek(start);
    const TagLib::ByteVector tail = file.readBlock(length - start);
    const QByteArray bytes = QByteArray::fromRawData(tail.data(), qsizetype(tail.size()));
    for (qsizetype page = bytes.lastIndexOf("OggS"); page >= 0;
         page = page > 0 ? bytes.lastIndexOf("OggS", page - 1) : -1) {
        if (bytes.size() < page + headerSize || bytes.at(page + 4) != 0)
            continue;
        const auto segments = qsizetype(quint8(bytes.at(page + headerSize - 1)));
        if (bytes.size() < page + headerSize + segments)
            continue;
        qsizetype body = 0;
        for (qsizetype i = 0; i < segments; ++i)
            body += quint8(bytes.at(page + headerSize + i));
        const auto granule = qint64(tail.toLongLong(uint(page + 6), false));
        if (page + headerSize + segments + body <= bytes.size() && granule > 0)
            return granule;
    }
    return std::nullopt;
}

std::optional<TagFacts> opusFacts(TagLib::Ogg::Opus::File& file)
{
    if (!file.isValid())
        return std::nullopt;
    const TagLib::ByteVector head = file.packet(0);
    const std::optional<qint64> granule = lastGranule(file);
    if (head.size() < opusHeadSize || !granule)
        return std::nullopt;
    TagFacts facts = commentFacts(file.tag());
    facts.duration = double(*granule - head.toUShort(preSkipOffset, false)) / opusRate;
    return facts;
}

std::optional<TagFacts> oggFlacFacts(TagLib::Ogg::FLAC::File& file)
{
    const TagLib::FLAC::Properties* audio = file.isValid() ? file.audioProperties() : nullptr;
    const std::optional<qint64> granule = audio ? lastGranule(file) : std::nullopt;
    if (!granule || audio->sampleRate() <= 0)
        return std::nullopt;
    TagFacts facts = commentFacts(file.tag());
    facts.duration = double(*granule) / audio->sampleRate();
    return facts;
}

} // namespace

std::optional<TagFacts> readFlacFacts(const QString& path)
{
    CachedFileStream stream(QFile::encodeName(path));
    if (!stream.isOpen())
        return std::nullopt;
    TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    const std::optional<double> seconds = file.isValid() ? playableFlacSeconds(file) : std::nullopt;
    if (!seconds)
        return std::nullopt;
    TagFacts facts = commentFacts(file.xiphComment(), file.pictureList());
    facts.duration = *seconds;
    return facts;
}

std::optional<TagFacts> readOggFacts(const QString& path, OggCodec codec)
{
    CachedFileStream stream(QFile::encodeName(path));
    if (!stream.isOpen())
        return std::nullopt;
    if (codec == OggCodec::opus) {
        TagLib::Ogg::Opus::File file(&stream, false);
        return opusFacts(file);
    }
    if (codec == OggCodec::flac) {
        TagLib::Ogg::FLAC::File file(&stream, true);
        return oggFlacFacts(file);
    }
    return std::nullopt;
}

} // namespace lyrio
