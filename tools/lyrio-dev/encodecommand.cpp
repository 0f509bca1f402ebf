// lyrio-dev encode aiff|wav|m4a|mp3|flac SOURCE WORKDIR
// Encodes one CD track as the CD import does and prints {"path": output}.
#include "arguments.h"
#include "devjson.h"
#include "encodingargument.h"

#include "cdimport/cdencoder.h"

#include <QFileInfo>

namespace lyrio::dev {

namespace {

QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()); }

} // namespace

int encodeCommand(Arguments& arguments)
{
    const CDEncoding encoding = parseEncoding(arguments.next());
    const QString source = arguments.next();
    const QString workDir = arguments.next();
    if (!arguments.atEnd())
        throw CommandError(QStringLiteral("encode takes an encoding, a source file and a work folder"));
    const QUrl output = encode(encoding, fileUrl(source), fileUrl(workDir));
    print(QJsonObject{{QStringLiteral("path"), output.toLocalFile()}});
    return 0;
}

} // namespace lyrio::dev
