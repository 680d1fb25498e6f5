// Measuring the player side by side with a reference: both run in alternation on this thread,
// so that a busy machine disturbs them alike, and the figure is the ratio of their CPU times.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace gyrola::bench {

// CPU time of this thread, user and system, in seconds.
inline double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs `ours` and `reference` once per iteration and sets the counter "ratio" to our CPU time
// over the reference's; the reference runs `referenceRepeat` times per iteration and counts
// once, for references too short to time alone.
template <typename Ours, typename Reference>
void SideBySide(benchmark::State& state, Ours ours, Reference reference, int referenceRepeat = 1) {
    double oursCpu = 0;
    double referenceCpu = 0;
    for (auto _ : state) {
        double start = ThreadCpu();
        ours();
        oursCpu += ThreadCpu() - start;
        state.PauseTiming();
        start = ThreadCpu();
        for (int i = 0; i < referenceRepeat; ++i) reference();
        referenceCpu += (ThreadCpu() - start) / referenceRepeat;
        state.ResumeTiming();
    }
    state.counters["ratio"] = oursCpu / referenceCpu;
}

}  // namespace gyrola::bench
