// lyrio-dev encode aiff|wav|m4a|mp3 SOURCE WORKDIR
// Encodes one CD track as the CD import does and prints {"path": output}.
#include "arguments.h"
#include "devjson.h"

#include "cdimport/cdencoder.h"

#include <QFileInfo>

namespace lyrio::dev {

namespace {

CDEncoding parseEncoding(const QString& text)
{
    const QStringList names{QStringLiteral("aiff"), QStringLiteral("wav"), QStringLiteral("m4a"), QStringLiteral("mp3")};
    const qsizetype index = names.indexOf(text);
    if (index < 0)
        throw CommandError(QStringLiteral("unknown encoding %1; use aiff, wav, m4a or mp3").arg(text));
    return allCDEncodings().at(index);
}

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
