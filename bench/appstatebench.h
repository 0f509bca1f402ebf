#pragma once

namespace lyrio::bench {

// Runs the real application in a child process with a home of its own and
// one saved 60-second track, playing it or leaving it idle, and has the
// child read its own CPU time from the scheduler's clocks: the whole
// process and each thread with its wake-ups, first with the window shown,
// then minimised, and, playing, then paused. Run it under scripts/with-test-audio.sh (a null sound
// sink); with DISPLAY set it draws through the X server (with a window
// manager to minimise it), otherwise offscreen.
//   bench_playing|bench_idle [SECONDS]   (each state measured that long)
enum class Activity { playing, idle };
int runAppStateBench(int argc, char* argv[], Activity activity);

} // namespace lyrio::bench
