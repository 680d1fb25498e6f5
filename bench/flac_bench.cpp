// The FLAC decoder's cost, side by side with the flac command line decoding the same minute to
// /dev/null: the decoder alone, and the whole library playing the minute headless at the
// file's own rate.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/sound_test_host.h"
#include "sound/decoder.h"
#include "support/fixture_once.h"
#include "support/test_device.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"
#include "win/sound.h"

namespace {

// Two benchmarks spend CPU time on one shared fixture, which is built on first use and then
// reused. Each pass reads this process's CPU time around its own work, then runs the command line
// tool in a child and takes the growth of the children's total. The pass reports its own CPU
// seconds as the iteration time, and the two running sums end as one ratio.
constexpr int kRate = 44100;

// A rising tone under soft noise: the noise keeps the residual as busy as music's, so that
// the decoding, not the reading of the file, is what is measured.
const std::filesystem::path& Minute() {
    static const std::filesystem::path path =
        gyrola::test::FixtureOnce("bench", "bench_minute.flac", [](const auto& file) {
            auto pcm = gyrola::fixtures::Sweep(kRate, 2, 60 * kRate, 60, 9000, 0.7);
            // The fixed seed gives the same noise each time the file is made with the same
            // standard library.
            std::mt19937 random(1);
            std::uniform_int_distribution<int> noise(-2000, 2000);
            for (auto& s : pcm.samples) s = static_cast<std::int16_t>(s + noise(random));
            gyrola::fixtures::EncodeWith(pcm, file, {"flac", "-s", "-f", "-o", "{out}", "{in}"},
                                         "flac");
        });
    return path;
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // User and system time are added together: 1 s and 500000 us give 1.5.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds of `flac -d -c -f` decoding the minute to /dev/null.
double FlacCpu() {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("flac", "flac", "-d", "-c", "-f", Minute().c_str(), nullptr);
        // Reached only when exec fails; _exit leaves without running the parent's exit handlers or
        // flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    // The kernel adds a child's usage to RUSAGE_CHILDREN only once it has been waited for, so the
    // second reading must follow this.
    waitpid(child, &status, 0);
    return CpuSeconds(RUSAGE_CHILDREN) - before;
}

void BM_FlacDecodeMinute(benchmark::State& state) {
    using namespace gyrola::device::sound;
    double ours = 0;
    double theirs = 0;
    // Allocated once outside the loop, and reused by each Decode call.
    std::vector<float> room(Decoder::kFrameSamples);
    for (auto _ : state) {
        const double before = CpuSeconds(RUSAGE_SELF);
        FMOD_ERRORS error = FMOD_ERR_NONE;
        auto source = FileSource::Open(Minute(), 0, 0, error);
        // A source that fails to open leaves the decoder null too, so one check covers both
        // failures.
        auto decoder = source ? OpenDecoder(std::move(*source), Formats::kAll, error) : nullptr;
        if (!decoder) return state.SkipWithError("the minute does not open");
        std::int64_t frames = 0;
        for (auto block = decoder->Decode(room); !block.empty(); block = decoder->Decode(room)) {
            // Samples are interleaved stereo, so a block of 2048 floats counts as 1024 frames.
            frames += static_cast<std::int64_t>(block.size() / 2);
        }
        // A full minute is 60 * 44100 = 2,646,000 frames; a decode that stopped early would
        // otherwise pass for a fast one.
        if (frames != 60 * kRate) return state.SkipWithError("the minute decodes short");
        const double used = CpuSeconds(RUSAGE_SELF) - before;
        ours += used;
        theirs += FlacCpu();
        state.SetIterationTime(used);
    }
    // A ratio of sums, not a mean of ratios: 3 s against 2 s gives 1.5, and lower is better.
    state.counters["ratio_to_flac"] = ours / theirs;
}
BENCHMARK(BM_FlacDecodeMinute)->UseManualTime()->Iterations(10);

void BM_FlacPlayMinuteHeadless(benchmark::State& state) {
    using gyrola::test::SoundTestHost;
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        gyrola::test::TestDevice device(
            nullptr, SoundTestHost::Make(SoundTestHost::Output::Clock, nullptr, false, kRate));
        std::filesystem::copy_file(Minute(), device.storage() / "minute.flac");
        FSOUND_SetBufferSize(200);
        FSOUND_Init(gyrola::test::kPlayerMixRate, 48, 2);
        // Read after the device, the file copy and FSOUND_Init, so the figure covers opening,
        // playing and closing the stream but not the setup.
        const double before = CpuSeconds(RUSAGE_SELF);
        FSOUND_STREAM* stream =
            FSOUND_Stream_Open("\\minute.flac", gyrola::test::kPlayerStreamMode, 0, 0);
        if (!stream) return state.SkipWithError("the minute does not open");
        FSOUND_Stream_Play(FSOUND_FREE, stream);
        // One second more than the track's sixty, so that playback can reach its end before the
        // close.
        device.device().clock.Sleep(61000);
        FSOUND_Stream_Close(stream);
        const double used = CpuSeconds(RUSAGE_SELF) - before;
        ours += used;
        theirs += FlacCpu();
        state.SetIterationTime(used);
    }
    state.counters["ratio_to_flac"] = ours / theirs;
}
BENCHMARK(BM_FlacPlayMinuteHeadless)->UseManualTime()->Iterations(5);

}  // namespace
