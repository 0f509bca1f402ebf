// The CPU the application uses while it plays a long track with nothing else
// happening: the window with the playback bar's live visualiser, the
// position row and the engine; then the same with the window minimised.
#include "appstatebench.h"

int main(int argc, char* argv[])
{
    return lyrio::bench::runAppStateBench(argc, argv, lyrio::bench::Activity::playing);
}
