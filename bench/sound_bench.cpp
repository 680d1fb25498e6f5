// The sound library's costs, each measured side by side with the mpg123 command line on the
// same file, so that the figures are ratios that a noisy machine does not move much:
// decoding and mixing a minute of music, opening a file behind a large picture tag, and
// seeking near the end of an hour-long VBR file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound_test_host.h"
#include "support/fixture_once.h"
#include "support/test_device.h"
#include "tools/audio/fixtures.h"
#include "win/sound.h"

namespace {

using gyrola::test::SoundTestHost;
using gyrola::test::TestDevice;

std::filesystem::path FixtureDir() {
    return std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures";
}

// A file of the given length, made once and kept with the test fixtures.
std::filesystem::path Music(const std::string& name, std::int64_t seconds,
                            std::vector<std::string> lameArgs) {
    return gyrola::test::FixtureOnce("bench", name, [&](const std::filesystem::path& file) {
        gyrola::fixtures::MakeMp3(file, {.frames = seconds * 44100, .lameArgs = lameArgs});
    });
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds that the mpg123 command line takes with these arguments.
double Mpg123Cpu(std::vector<std::string> args) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    args.insert(args.begin(), "mpg123");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp("mpg123", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return CpuSeconds(RUSAGE_CHILDREN) - before;
}

// The device path of a file in the storage's root.
std::string DevicePath(const std::filesystem::path& file) {
    std::string path(1, '\\');
    path.append(file.filename().string());
    return path;
}

// A headless device whose output plays at `rate`, with the library started as the player
// does and its storage holding `file`.
struct Rig {
    explicit Rig(const std::filesystem::path& file, int rate = gyrola::test::kPlayerMixRate)
        : device(nullptr, SoundTestHost::Make(SoundTestHost::Output::Clock, nullptr, false, rate)) {
        std::filesystem::copy_file(file, device.storage() / file.filename());
        FSOUND_SetBufferSize(200);
        FSOUND_Init(gyrola::test::kPlayerMixRate, 48, 2);
        path = DevicePath(file);
    }
    TestDevice device;
    std::string path;
};

// Decoding and mixing one minute of 44.1 kHz stereo at 128 kbps to the headless output, at the
// handheld's rate (resampled) and at the file's own, against `mpg123 -q -t` decoding it.
void BM_SoundDecodeAndMixMinute(benchmark::State& state) {
    const auto file = Music("bench_minute.mp3", 60, {"-b", "128", "--cbr"});
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        Rig rig(file, static_cast<int>(state.range(0)));
        const double before = CpuSeconds(RUSAGE_SELF);
        FSOUND_STREAM* stream =
            FSOUND_Stream_Open(rig.path.c_str(), gyrola::test::kPlayerStreamMode, 0, 0);
        if (!stream) return state.SkipWithError("the minute-long file does not open");
        FSOUND_Stream_Play(FSOUND_FREE, stream);
        rig.device.device().clock.Sleep(61000);
        FSOUND_Stream_Close(stream);
        const double used = CpuSeconds(RUSAGE_SELF) - before;
        ours += used;
        theirs += Mpg123Cpu({"-q", "-t", file.string()});
        state.SetIterationTime(used);
    }
    state.counters["ratio_to_mpg123"] = ours / theirs;
}
BENCHMARK(BM_SoundDecodeAndMixMinute)->Arg(22050)->Arg(44100)->UseManualTime()->Iterations(5);

// Opening a file whose ID3v2 tag holds a 2 MB picture, against opening one without a tag.
void BM_SoundOpenBehindPictureTag(benchmark::State& state) {
    const auto set = gyrola::fixtures::MakeStandardSet(FixtureDir());
    Rig tagged(set.at("big_picture"));
    const std::string plain = DevicePath(set.at("cbr_44k_stereo"));
    std::filesystem::copy_file(set.at("cbr_44k_stereo"),
                               tagged.device.storage() / set.at("cbr_44k_stereo").filename());
    double taggedTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        FSOUND_Stream_Close(
            FSOUND_Stream_Open(tagged.path.c_str(), gyrola::test::kPlayerStreamMode, 0, 0));
        auto t1 = std::chrono::steady_clock::now();
        FSOUND_Stream_Close(
            FSOUND_Stream_Open(plain.c_str(), gyrola::test::kPlayerStreamMode, 0, 0));
        auto t2 = std::chrono::steady_clock::now();
        taggedTime += std::chrono::duration<double>(t1 - t0).count();
        plainTime += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ratio_to_untagged"] = taggedTime / plainTime;
}
BENCHMARK(BM_SoundOpenBehindPictureTag)->UseManualTime()->Iterations(50);

// Opening an hour-long VBR file, seeking to 50 minutes and hearing the first 10 ms there,
// against `mpg123 -t` skipping the same number of frames and decoding one second.
void BM_SoundSeekNearEndOfHourVbr(benchmark::State& state) {
    const auto file = Music("bench_hour_vbr.mp3", 3600, {"-V", "4"});
    Rig rig(file);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FSOUND_STREAM* stream =
            FSOUND_Stream_Open(rig.path.c_str(), gyrola::test::kPlayerStreamMode, 0, 0);
        if (!stream) return state.SkipWithError("the hour-long file does not open");
        FSOUND_Stream_SetTime(stream, 50 * 60 * 1000);
        FSOUND_Stream_Play(FSOUND_FREE, stream);
        rig.device.device().clock.Sleep(10);
        const double used =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        FSOUND_Stream_Close(stream);
        ours += used;
        const auto m0 = std::chrono::steady_clock::now();
        // 50 minutes are 114,843.75 frames of 1,152 samples at 44.1 kHz.
        Mpg123Cpu({"-q", "-t", "-k", "114843", "-n", "38", file.string()});
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - m0).count();
        state.SetIterationTime(used);
    }
    state.counters["ratio_to_mpg123"] = ours / theirs;
}
BENCHMARK(BM_SoundSeekNearEndOfHourVbr)->UseManualTime()->Iterations(10);

}  // namespace
