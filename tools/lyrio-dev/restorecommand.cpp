// lyrio-dev restore --root DIR --settings FILE [--cache FILE]
// Reads the library saved in FILE again, as at start-up.
// Prints {"library":[track…],"alert":text or null,"unavailableCount":n,"importRevision":n}.
#include "devjson.h"
#include "headlesssession.h"

namespace lyrio::dev {

int restoreCommand(Arguments& arguments)
{
    HeadlessSession session(
        parseSessionArguments(arguments, {}, false, QStringLiteral("restore --root DIR --settings FILE [--cache FILE]"), {QStringLiteral("--cache")}));
    session.player().restore();
    session.waitForImports();
    print(session.stateJson());
    return 0;
}

} // namespace lyrio::dev
