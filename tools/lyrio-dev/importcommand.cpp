// lyrio-dev import PATH... --root DIR --settings FILE [--recover] [--cache FILE]
// Restores the library saved in FILE, imports the files and folders given
// into the managed folder DIR (with --recover, then also scans DIR for
// copies not in the library) and waits for the run to end. FLAC and Opus
// files are taken while the "addFlacAndOpus" setting in FILE is on.
// Prints {"library":[track…],"alert":text or null,"unavailableCount":n,"importRevision":n}.
#include "devjson.h"
#include "headlesssession.h"

namespace lyrio::dev {

int importCommand(Arguments& arguments)
{
    const SessionArguments parsed = parseSessionArguments(arguments, {QStringLiteral("--recover")}, true,
        QStringLiteral("import PATH... --root DIR --settings FILE [--recover] [--cache FILE]"), {QStringLiteral("--cache")});
    if (parsed.paths.isEmpty() && !parsed.flags.contains(QStringLiteral("--recover")))
        throw CommandError(QStringLiteral("import needs a PATH or --recover"));
    HeadlessSession session(parsed);
    Player& player = session.player();
    player.restore();
    player.add(parsed.paths, false, false);
    if (parsed.flags.contains(QStringLiteral("--recover")))
        player.add({player.importRoot()}, false, true);
    session.waitForImports();
    print(session.stateJson());
    return 0;
}

} // namespace lyrio::dev
