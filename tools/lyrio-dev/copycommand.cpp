// lyrio-dev copy FILE --root DIR [--metadata JSON]
// Reads FILE (inferring its album), copies it into the managed folder DIR
// and prints the relocated track. JSON is a CD track's names,
// {"number":7,"title":…,"artist":…,"album":…}, written to the names sidecar.
#include "arguments.h"
#include "devjson.h"

#include "media/mediastore.h"
#include "model/playbackerror.h"
#include "platform/fileerror.h"

#include <QDir>

namespace lyrio::dev {

int copyCommand(Arguments& arguments)
{
    QString file;
    QString root;
    std::optional<CDTrackMetadata> metadata;
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument == QLatin1String("--root")) {
            root = QDir::current().absoluteFilePath(arguments.value(argument));
        } else if (argument == QLatin1String("--metadata")) {
            metadata = CDTrackMetadata::fromJson(arguments.value(argument).toUtf8());
            if (!metadata)
                throw CommandError(QStringLiteral("--metadata needs {\"number\",\"title\",\"artist\",\"album\"}"));
        } else if (file.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            file = argument;
        } else {
            throw CommandError(QStringLiteral("unknown argument ") + argument);
        }
    }
    if (file.isEmpty() || root.isEmpty())
        throw CommandError(QStringLiteral("copy needs FILE and --root DIR"));
    const QUrl rootUrl = QUrl::fromLocalFile(root);
    const std::optional<Track> track
        = Track::read(QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)), true, rootUrl);
    if (!track)
        throw CommandError(PlaybackError::description(PlaybackError::invalidAudio));
    try {
        print(trackJson(MediaStore::copy(*track, rootUrl, true, metadata)));
    } catch (const FileError& error) {
        throw CommandError(error.description());
    }
    return 0;
}

} // namespace lyrio::dev
