#include "model/cdencoding.h"

namespace lyrio {

QString storedText(CDEncoding encoding)
{
    switch (encoding) {
    case CDEncoding::aiff: return QStringLiteral("AIFF (lossless)");
    case CDEncoding::wav: return QStringLiteral("WAV (lossless)");
    case CDEncoding::m4a: return QStringLiteral("M4A (AAC)");
    case CDEncoding::mp3: return QStringLiteral("MP3 (192 kbps)");
    }
    Q_UNREACHABLE();
}

std::optional<CDEncoding> cdEncodingFromText(const QString& text)
{
    for (CDEncoding c : allCDEncodings()) {
        if (storedText(c) == text)
            return c;
    }
    return std::nullopt;
}

const QList<CDEncoding>& allCDEncodings()
{
    static const QList<CDEncoding> cases{CDEncoding::aiff, CDEncoding::wav, CDEncoding::m4a, CDEncoding::mp3};
    return cases;
}

} // namespace lyrio
