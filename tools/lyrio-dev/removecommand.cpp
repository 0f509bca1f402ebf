// lyrio-dev remove PATH... --root DIR --settings FILE [--trash] [--cache FILE]
// Restores the library saved in FILE, then removes the tracks of the paths
// given; with --trash their copies in DIR go to the user's Trash.
// Prints {"library":[track…],"alert":text or null,"unavailableCount":n,"importRevision":n}.
#include "devjson.h"
#include "headlesssession.h"

#include "import/removal.h"

namespace lyrio::dev {

int removeCommand(Arguments& arguments)
{
    const SessionArguments parsed = parseSessionArguments(arguments, {QStringLiteral("--trash")}, true,
        QStringLiteral("remove PATH... --root DIR --settings FILE [--trash] [--cache FILE]"), {QStringLiteral("--cache")});
    if (parsed.paths.isEmpty())
        throw CommandError(QStringLiteral("remove needs a PATH"));
    HeadlessSession session(parsed);
    Player& player = session.player();
    player.restore();
    session.waitForImports();
    QList<Track> tracks;
    for (const QUrl& url : parsed.paths) {
        const auto track = std::find_if(player.library().cbegin(), player.library().cend(),
            [&url](const Track& candidate) { return candidate.url() == url; });
        if (track == player.library().cend())
            throw CommandError(QStringLiteral("no track at ") + url.toLocalFile());
        tracks.append(*track);
    }
    remove(player, tracks, parsed.flags.contains(QStringLiteral("--trash")));
    print(session.stateJson());
    return 0;
}

} // namespace lyrio::dev
