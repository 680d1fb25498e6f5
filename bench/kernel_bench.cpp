// Folder search over 10,000 entries beside `ls -f` of the same folder, and registry saves.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/null_host.h"
#include "stat_every_entry.h"
#include "support/test_device.h"
#include "win/kernel.h"
#include "win/registry.h"

extern char** environ;

namespace {

using gyrola::test::MakeNullHost;
using gyrola::test::TestDevice;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 10000;

// A device whose storage holds \Big with 10,000 entries: 9,000 tracks, 900 covers and notes,
// 100 folders.
class BigFolder {
  public:
    BigFolder() : device_({}, MakeNullHost) {
        const auto big = device_.storage() / "Big";
        std::filesystem::create_directories(big);
        for (int i = 0; i < kEntries; ++i) {
            char name[32];
            const char* kind = i % 100 == 0 ? "" : i % 10 == 0 ? ".jpg" : ".mp3";
            std::snprintf(name, sizeof name, "Track %05d%s", i, kind);
            if (*kind == 0) {
                std::filesystem::create_directory(big / name);
            } else {
                std::ofstream(big / name) << "x";
            }
        }
        folder_ = big.string();
    }
    const std::string& folder() const { return folder_; }

  private:
    TestDevice device_;
    std::string folder_;
};

int Count(const char16_t* pattern) {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 1;
    while (FindNextFileW(search, &data)) ++count;
    FindClose(search);
    return count;
}

// CPU time of this thread, user and system, in seconds.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// `ls -f FOLDER > /dev/null`: the host's own unsorted listing, process start included.
// Returns the child's CPU time, user and system, in seconds.
double ListWithLs(const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char ls[] = "ls";
    char flag[] = "-f";
    std::string path = folder;
    char* argv[] = {ls, flag, path.data(), nullptr};
    pid_t pid = 0;
    rusage usage{};
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) == 0) {
        wait4(pid, nullptr, 0, &usage);
    }
    posix_spawn_file_actions_destroy(&actions);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The least a search that fills sizes must do: read the folder and stat every entry.
// Returns its CPU time in seconds.
double ReadAndStat(const std::string& folder) {
    const double start = ThreadCpu();
    StatEveryEntry(folder);
    return ThreadCpu() - start;
}

// Times the search and `ls -f` in alternation. The counters: ls_ratio, the search's wall time
// over ls's; ls_cpu_ratio, the same for CPU time (user and system), which a busy machine
// disturbs less; floor_cpu_ratio, the search's CPU time over that of ReadAndStat.
void SearchBesideLs(benchmark::State& state, const char16_t* pattern, int expected) {
    BigFolder big;
    Clock::duration ours{};
    Clock::duration ls{};
    double oursCpu = 0;
    double lsCpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        const double cpu = ThreadCpu();
        const auto start = Clock::now();
        const int found = Count(pattern);
        const auto middle = Clock::now();
        oursCpu += ThreadCpu() - cpu;
        state.PauseTiming();
        const auto lsStart = Clock::now();
        lsCpu += ListWithLs(big.folder());
        ls += Clock::now() - lsStart;
        floorCpu += ReadAndStat(big.folder());
        state.ResumeTiming();
        ours += middle - start;
        if (found != expected) state.SkipWithError("wrong count");
    }
    state.counters["entries"] = expected;
    state.counters["ls_ratio"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(ls).count();
    state.counters["ls_cpu_ratio"] = oursCpu / lsCpu;
    state.counters["floor_cpu_ratio"] = oursCpu / floorCpu;
}

void BM_CountMp3InTenThousand(benchmark::State& state) {
    SearchBesideLs(state, u"\\Big\\*.mp3", 9000);
}
BENCHMARK(BM_CountMp3InTenThousand)->Unit(benchmark::kMillisecond);

void BM_ListAllOfTenThousand(benchmark::State& state) {
    SearchBesideLs(state, u"\\Big\\*.*", kEntries);
}
BENCHMARK(BM_ListAllOfTenThousand)->Unit(benchmark::kMillisecond);

// Ten changed values, each saved atomically (temporary file, flush, rename, folder flush).
void BM_RegistrySaveTenValues(benchmark::State& state) {
    TestDevice device({}, MakeNullHost);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmere\\Gyrola", 0, nullptr, 0, 0, nullptr,
                    &key, nullptr);
    const char16_t* names[] = {u"Volume", u"Shuffle", u"Repeat", u"BackLight", u"Shell",
                               u"V6",     u"V7",      u"V8",     u"V9",        u"V10"};
    DWORD round = 0;
    for (auto _ : state) {
        ++round;
        for (const char16_t* name : names) {
            RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&round), 4);
        }
    }
    RegCloseKey(key);
    state.counters["saves"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RegistrySaveTenValues)->Unit(benchmark::kMillisecond);

}  // namespace
