/*
 * Runs the built lyrio-dev with the given arguments and waits up to timeoutMs. It keeps every
 * stdout line that parses as a JSON object and exposes the last one as json.
 */
#include "devtool.h"

#include "testenvironment.h"

#include <QJsonDocument>
#include <QProcess>

namespace lyrio::test {

DevToolResult runDevTool(const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(binaryDir() + QStringLiteral("/tools/lyrio-dev/lyrio-dev"), arguments);
    DevToolResult result;
    // On timeout, exitCode stays -1 and lines and json stay empty.
    if (!process.waitForFinished(timeoutMs))
        return result;
    result.exitCode = process.exitCode();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            result.lines.append(document.object());
    }
    if (!result.lines.isEmpty())
        result.json = result.lines.last();
    return result;
}

} // namespace lyrio::test
