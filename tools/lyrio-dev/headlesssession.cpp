/*
 * Parses the arguments shared by commands that run a headless player over a managed folder. It
 * builds a player and importer from the root and settings file, blocks until imports and the
 * background track cache finish, and snapshots the library and alerts as JSON. Callers parse
 * first, then construct the session, then wait before reading state.
 */
#include "headlesssession.h"

#include "devjson.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

namespace lyrio::dev {

// --root and --settings are always accepted and both are required. The root is made absolute
// against the current folder. Value options and flags must be listed by the caller. Bare words
// become paths only when takesPaths is set.
SessionArguments parseSessionArguments(Arguments& arguments, const QStringList& allowedFlags, bool takesPaths,
    const QString& usage, const QStringList& valueOptions)
{
    SessionArguments parsed;
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument == QLatin1String("--root"))
            parsed.root = QDir::current().absoluteFilePath(arguments.value(argument));
        else if (argument == QLatin1String("--settings"))
            parsed.settings = arguments.value(argument);
        else if (valueOptions.contains(argument))
            parsed.options.insert(argument, arguments.value(argument));
        else if (allowedFlags.contains(argument))
            parsed.flags.insert(argument);
        else if (takesPaths && !argument.startsWith(QLatin1String("--")))
            parsed.paths.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)));
        else
            throw CommandError(QStringLiteral("unknown argument ") + argument + QStringLiteral("; usage: ") + usage);
    }
    if (parsed.root.isEmpty() || parsed.settings.isEmpty())
        throw CommandError(QStringLiteral("usage: ") + usage);
    return parsed;
}

// Each initialiser uses an earlier member (the player uses m_settings, the importer uses
// m_player), which only works if the members are declared in this order.
HeadlessSession::HeadlessSession(const SessionArguments& arguments)
    : m_settings(arguments.settings)
    , m_player(QUrl::fromLocalFile(arguments.root), m_settings)
    , m_importer(m_player, &m_discReader)
{
    // --cache takes effect only if the caller listed it among the value options. Its path is made
    // absolute against the current folder.
    if (const auto cache = arguments.options.constFind(QStringLiteral("--cache")); cache != arguments.options.cend())
        m_importer.useTrackCache(QDir::current().absoluteFilePath(*cache));
}

void HeadlessSession::waitForImports()
{
    // The check matters: if nothing is importing, no importingChanged signal would come and the
    // loop would never quit.
    if (m_player.importing()) {
        QEventLoop loop;
        // The loop quits only when the player reports importing has ended, not on every change.
        QObject::connect(&m_player, &Player::importingChanged, &loop, [this, &loop] {
            if (!m_player.importing())
                loop.quit();
        });
        loop.exec();
    }
    // The cache is written in the background: the command ends with it.
    if (!m_importer.trackCacheIdle()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
            if (m_importer.trackCacheIdle())
                loop.quit();
        });
        // No signal marks the cache going idle here, so it is polled every 5 ms.
        poll.start(5);
        loop.exec();
    }
}

QJsonObject HeadlessSession::stateJson() const
{
    QJsonArray library;
    for (const Track& track : m_player.library())
        library.append(trackJson(track));
    // "alert" is null when the player has none.
    const auto& alert = m_player.alert();
    return QJsonObject{
        {QStringLiteral("library"), library},
        {QStringLiteral("alert"), alert ? QJsonValue(*alert) : QJsonValue()},
        {QStringLiteral("unavailableCount"), m_player.unavailableCount()},
        {QStringLiteral("importRevision"), m_player.importRevision()},
    };
}

} // namespace lyrio::dev
