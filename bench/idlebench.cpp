// The CPU the application uses sitting idle with a track in its library and
// nothing playing: the window with the visualiser thumbnail at its idle
// pace; then the same with the window minimised.
#include "appstatebench.h"

int main(int argc, char* argv[])
{
    return lyrio::bench::runAppStateBench(argc, argv, lyrio::bench::Activity::idle);
}
