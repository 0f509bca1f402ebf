/*
 * Maps a command-line encoding name to a CDEncoding by its position. The name list must stay in
 * the same order as allCDEncodings(): "mp3" is index 3, so it returns the fourth encoding.
 * Matching is case-sensitive, so "MP3" is rejected.
 */
#include "encodingargument.h"

#include "arguments.h"

#include <QStringList>

namespace lyrio::dev {

CDEncoding parseEncoding(const QString& text)
{
    // In menu order, as allCDEncodings() lists them.
    const QStringList names{QStringLiteral("aiff"), QStringLiteral("wav"), QStringLiteral("m4a"),
                            QStringLiteral("mp3"), QStringLiteral("flac")};
    const qsizetype index = names.indexOf(text);
    if (index < 0)
        throw CommandError(QStringLiteral("unknown encoding %1; use aiff, wav, m4a, mp3 or flac").arg(text));
    return allCDEncodings().at(index);
}

} // namespace lyrio::dev
