#pragma once

#include <QJsonObject>
#include <QStringList>

namespace lyrio::test {

struct DevToolResult {
    int exitCode = -1;
    QJsonObject json; // the last JSON line printed
    QList<QJsonObject> lines;
};

// Runs the built lyrio-dev with the arguments and parses what it prints.
[[nodiscard]] DevToolResult runDevTool(const QStringList& arguments, int timeoutMs = 60000);

} // namespace lyrio::test
