// lyrio-dev discover PATH...
// Prints the supported audio files in and under the paths, in path order:
// ["/abs/a.mp3", …].
#include "arguments.h"
#include "devjson.h"

#include "model/track.h"

#include <QDir>
#include <QJsonArray>

namespace lyrio::dev {

int discoverCommand(Arguments& arguments)
{
    QList<QUrl> urls;
    while (!arguments.atEnd())
        urls.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(arguments.next())));
    if (urls.isEmpty())
        throw CommandError(QStringLiteral("discover needs at least one PATH"));
    QJsonArray paths;
    for (const QUrl& url : Track::discover(urls))
        paths.append(url.toLocalFile());
    print(paths);
    return 0;
}

} // namespace lyrio::dev
