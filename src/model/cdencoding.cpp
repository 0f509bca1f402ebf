/*
 * Maps each CD encoding to its stored text, which doubles as the persisted value, and back, and
 * lists the encodings in menu order.
 */
#include "model/cdencoding.h"

namespace lyrio {

QString storedText(CDEncoding encoding)
{
    switch (encoding) {
    case CDEncoding::aiff: return QStringLiteral("AIFF (lossless)");
    case CDEncoding::wav: return QStringLiteral("WAV (lossless)");
    case CDEncoding::m4a: return QStringLiteral("M4A (AAC)");
    case CDEncoding::mp3: return QStringLiteral("MP3 (192 kbps)");
    case CDEncoding::flac: return QStringLiteral("FLAC (lossless)");
    }
    Q_UNREACHABLE();
}

std::optional<CDEncoding> cdEncodingFromText(const QString& text)
{
    // A linear search over the five cases; a text matching no stored text, such as a changed
    // label, gives none.
    for (CDEncoding c : allCDEncodings()) {
        if (storedText(c) == text)
            return c;
    }
    return std::nullopt;
}

const QList<CDEncoding>& allCDEncodings()
{
    static const QList<CDEncoding> cases{CDEncoding::aiff, CDEncoding::wav, CDEncoding::m4a, CDEncoding::mp3,
                                         CDEncoding::flac};
    return cases;
}

const QList<CDEncoding>& cdEncodings(FormatSet formats)
{
    // FLAC is last in the full list, so the slice keeps the four encodings before it.
    static const QList<CDEncoding> standard = allCDEncodings().sliced(0, allCDEncodings().indexOf(CDEncoding::flac));
    return formats == FormatSet::withFlacAndOpus ? allCDEncodings() : standard;
}

} // namespace lyrio
