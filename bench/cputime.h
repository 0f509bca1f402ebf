#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace lyrio::bench {

// Seconds of CPU used so far by this process (RUSAGE_SELF) or by its
// finished children (RUSAGE_CHILDREN).
inline double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the benchmark's loop and reports the CPU time of `who` per iteration
// as "cpu_ms": the machine may be shared, so wall time alone misleads.
template <typename Body> void measureCpu(benchmark::State& state, int who, Body&& body)
{
    const double start = cpuSeconds(who);
    for (auto _ : state)
        body();
    state.counters["cpu_ms"] = benchmark::Counter((cpuSeconds(who) - start) * 1000.0 / double(state.iterations()));
}

} // namespace lyrio::bench
