// lyrio-dev artwork apply IMAGE (--album ARTIST NAME | --track PATH) --folder DIR
//   Normalises the image and stores it in the artwork folder DIR.
//   Prints {"key","file","width","height","bytes"}.
// lyrio-dev artwork normalise IMAGE OUT.png
//   Prints {"width","height","bytes"} of the PNG written.
#include "arguments.h"
#include "devjson.h"
#include "onlinecommands.h"

#include "online/artworklibrary.h"
#include "online/imagenormaliser.h"
#include "platform/atomicwrite.h"

#include <QFileInfo>
#include <QImage>

namespace lyrio::dev {

namespace {

// Decodes the PNG only to read its size; bytes is the encoded length.
QJsonObject pngJson(const QByteArray& png)
{
    const QSize size = QImage::fromData(png, "png").size();
    return QJsonObject { { QStringLiteral("width"), size.width() }, { QStringLiteral("height"), size.height() },
        { QStringLiteral("bytes"), png.size() } };
}

// IMAGE comes first and the options follow in any order, a repeated option replacing the earlier
// one; --album takes two values, the artist then the album name.
int apply(Arguments& arguments)
{
    const QString image = arguments.next();
    std::optional<ArtworkTarget> target;
    QString folder;
    while (!arguments.atEnd()) {
        const QString option = arguments.next();
        if (option == QLatin1String("--album")) {
            const QString artist = arguments.value(option);
            target = ArtworkTarget::album(AlbumID(artist, arguments.value(option)));
        } else if (option == QLatin1String("--track")) {
            target = ArtworkTarget::track(QUrl::fromLocalFile(QFileInfo(arguments.value(option)).absoluteFilePath()));
        } else if (option == QLatin1String("--folder")) {
            folder = arguments.value(option);
        } else {
            throw CommandError(QStringLiteral("unknown option ") + option);
        }
    }
    // A target and a folder are both required; without either, the usage is thrown as the error.
    if (!target || folder.isEmpty())
        throw CommandError(
            QStringLiteral("usage: artwork apply IMAGE (--album ARTIST NAME | --track PATH) --folder DIR"));
    ArtworkLibrary library(folder);
    // runOnline waits for the apply to finish, and the stored custom artwork is then read back, so
    // the reported size is that of the saved PNG.
    runOnline(library.apply(QUrl::fromLocalFile(QFileInfo(image).absoluteFilePath()), *target));
    QJsonObject result = pngJson(library.custom(*target)->bytes());
    result.insert(QStringLiteral("key"), target->key());
    // The reported file is the folder joined with the target key and ".png".
    result.insert(QStringLiteral("file"), QString(folder + QLatin1Char('/') + target->key() + QStringLiteral(".png")));
    print(result);
    return 0;
}

// Takes IMAGE and OUT as two positionals; an ImageProblem becomes a command error, and a non-empty
// string from writeAtomically is its failure.
int normalise(Arguments& arguments)
{
    const QString image = arguments.next();
    const QString out = arguments.next();
    const auto result = normaliseImageFile(image);
    if (const auto* problem = std::get_if<ImageProblem>(&result))
        throw commandError(imageProblemError(*problem));
    const QByteArray& png = std::get<QByteArray>(result);
    const QString failure = writeAtomically(out, png);
    if (!failure.isEmpty())
        throw CommandError(failure);
    print(pngJson(png));
    return 0;
}

} // namespace

// Dispatches on the first argument; a missing or unknown action throws the combined usage of both
// subcommands.
int artworkCommand(Arguments& arguments)
{
    const QString action = arguments.atEnd() ? QString() : arguments.next();
    if (action == QLatin1String("apply"))
        return apply(arguments);
    if (action == QLatin1String("normalise"))
        return normalise(arguments);
    throw CommandError(QStringLiteral("usage: artwork apply IMAGE (--album ARTIST NAME | --track PATH) --folder DIR"
                                      " | artwork normalise IMAGE OUT.png"));
}

} // namespace lyrio::dev
