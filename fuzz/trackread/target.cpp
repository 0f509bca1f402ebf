// Track::read on arbitrary bytes: the first byte picks the file's extension,
// the rest is the file. Whatever the bytes, reading must neither crash nor
// hang, and a track it gives must have a positive, finite duration.
#include "model/track.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const extensions[]
        = { "mp3", "m4a", "wav", "wave", "aif", "aiff", "aifc", "ogg", "oga", "flac", "opus" };
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lyrio-fuzz-XXXXXX"));
    if (size == 0)
        return 0;
    const QString path = folder.path() + QStringLiteral("/input.") + QLatin1String(extensions[data[0] % std::size(extensions)]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const auto track = lyrio::Track::read(QUrl::fromLocalFile(path), true, QUrl::fromLocalFile(folder.path()));
    if (track && !(std::isfinite(track->duration()) && track->duration() > 0))
        __builtin_trap();
    QFile::remove(path);
    return 0;
}
