// lyrio-dev discover PATH... [--settings FILE]
// Prints the supported audio files in and under the paths, in path order:
// ["/abs/a.mp3", …]; FLAC and Opus files too when the "addFlacAndOpus"
// setting in FILE is on.
#include "arguments.h"
#include "devjson.h"
#include "settingsformats.h"

#include "model/track.h"

#include <QDir>
#include <QJsonArray>

namespace lyrio::dev {

int discoverCommand(Arguments& arguments)
{
    QList<QUrl> urls;
    FormatSet formats = FormatSet::standard;
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument == QLatin1String("--settings"))
            formats = formatsOfSettings(arguments.value(argument));
        else
            urls.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)));
    }
    if (urls.isEmpty())
        throw CommandError(QStringLiteral("discover needs at least one PATH"));
    QJsonArray paths;
    for (const QUrl& url : Track::discover(urls, formats))
        paths.append(url.toLocalFile());
    print(paths);
    return 0;
}

} // namespace lyrio::dev
