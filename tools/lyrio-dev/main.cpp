/*
 * Dispatches the first command-line argument by name to one of the subcommand functions and hands
 * them the remaining arguments wrapped in Arguments. The organization and application names are
 * set before any command runs, so Qt's per-application settings and locations resolve under Lyrio.
 * Each failure prints a one-field JSON object {"error": message} and exits with 1. Failures are no
 * command at all (the message lists the command names), an unknown name, or a std::exception
 * thrown by the command. Otherwise the command's own return value becomes the exit code.
 */
#include "arguments.h"
#include "devjson.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <map>

namespace lyrio::dev {
int listCommand(Arguments& arguments);
int componentCommand(Arguments& arguments);
int copyCommand(Arguments& arguments);
int decodeVorbisCommand(Arguments& arguments);
int discoverCommand(Arguments& arguments);
int encodeCommand(Arguments& arguments);
int cdImportCommand(Arguments& arguments);
int cdReadCommand(Arguments& arguments);
int readCommand(Arguments& arguments);
int catalogCommand(Arguments& arguments);
int artworkCommand(Arguments& arguments);
int playCommand(Arguments& arguments);
int loudnessCommand(Arguments& arguments);
int importCommand(Arguments& arguments);
int restoreCommand(Arguments& arguments);
int removeCommand(Arguments& arguments);
} // namespace lyrio::dev

using namespace lyrio::dev;

namespace {

// Built once, on the first call; std::map keeps the keys sorted, so the usage message lists the
// commands alphabetically.
const std::map<QString, Command>& commands()
{
    static const std::map<QString, Command> table{
        {QStringLiteral("list"), listCommand},
        {QStringLiteral("component"), componentCommand},
        {QStringLiteral("copy"), copyCommand},
        {QStringLiteral("decode-vorbis"), decodeVorbisCommand},
        {QStringLiteral("discover"), discoverCommand},
        {QStringLiteral("encode"), encodeCommand},
        {QStringLiteral("cd-import"), cdImportCommand},
        {QStringLiteral("cd-read"), cdReadCommand},
        {QStringLiteral("read"), readCommand},
        {QStringLiteral("catalog"), catalogCommand},
        {QStringLiteral("artwork"), artworkCommand},
        {QStringLiteral("play"), playCommand},
        {QStringLiteral("loudness"), loudnessCommand},
        {QStringLiteral("import"), importCommand},
        {QStringLiteral("restore"), restoreCommand},
        {QStringLiteral("remove"), removeCommand},
    };
    return table;
}

int fail(const QString& message)
{
    print(QJsonObject{{QStringLiteral("error"), message}});
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QCoreApplication::setApplicationName(QStringLiteral("Lyrio"));

    // mid(1) drops the program path, so the list starts with the command name.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        QStringList names;
        for (const auto& [name, command] : commands())
            names.append(name);
        return fail(QStringLiteral("usage: lyrio-dev COMMAND ...; commands: ") + names.join(QStringLiteral(", ")));
    }
    // takeFirst removes the command name, so the command parses only its own arguments.
    const auto command = commands().find(arguments.takeFirst());
    if (command == commands().end())
        return fail(QStringLiteral("unknown command"));
    // Only std::exception is caught; its what() text becomes the error message.
    try {
        Arguments rest(arguments);
        return command->second(rest);
    } catch (const std::exception& error) {
        return fail(QString::fromStdString(error.what()));
    }
}
