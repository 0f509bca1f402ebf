// lyrio-dev read FILE [--infer-album] [--managed-root DIR] [--settings FILE]
// Prints the track read from FILE, or null when it is not playable audio:
// {"url","path","title","artist","album","duration","artBytes","artSha256"}.
// The managed root defaults to the user's Music/Lyrio. Every format is read,
// as a restore reads the library; with --settings, only those an import
// takes by the "addFlacAndOpus" setting there.
#include "arguments.h"
#include "devjson.h"
#include "settingsformats.h"

#include "media/mediastore.h"

#include <QDir>

namespace lyrio::dev {

int readCommand(Arguments& arguments)
{
    QString file;
    bool inferAlbum = false;
    QUrl root = MediaStore::root();
    FormatSet formats = FormatSet::withFlacAndOpus;
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument == QLatin1String("--infer-album"))
            inferAlbum = true;
        else if (argument == QLatin1String("--settings"))
            formats = formatsOfSettings(arguments.value(argument));
        else if (argument == QLatin1String("--managed-root"))
            root = QUrl::fromLocalFile(QDir::current().absoluteFilePath(arguments.value(argument)));
        else if (file.isEmpty() && !argument.startsWith(QLatin1String("--")))
            file = argument;
        else
            throw CommandError(QStringLiteral("unknown argument ") + argument);
    }
    if (file.isEmpty())
        throw CommandError(QStringLiteral("read needs a FILE"));
    print(optionalTrackJson(
        Track::read(QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)), inferAlbum, root, formats)));
    return 0;
}

} // namespace lyrio::dev
