// lyrio-dev decode-vorbis FILE
// Decodes an Ogg Vorbis file and prints the path of the temporary CAF file:
// "/tmp/Lyrio-….caf". The file is left for the caller to delete.
#include "arguments.h"
#include "devjson.h"

#include "media/vorbis.h"
#include "model/playbackerror.h"
#include "platform/fileerror.h"

#include <QDir>

namespace lyrio::dev {

int decodeVorbisCommand(Arguments& arguments)
{
    const QString file = arguments.next();
    if (!arguments.atEnd())
        throw CommandError(QStringLiteral("decode-vorbis takes one FILE"));
    try {
        const QUrl output = decodeVorbis(QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)), {});
        print(output.toLocalFile());
    } catch (const PlaybackError& error) {
        throw CommandError(error.description());
    } catch (const FileError& error) {
        throw CommandError(error.description());
    }
    return 0;
}

} // namespace lyrio::dev
