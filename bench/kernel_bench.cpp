// Folder search over 10,000 entries beside `ls -f` of the same folder, registry saves, and a
// registry of many values read, looked up and written beside copying its file.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/registry_store.h"
#include "platform/null_host.h"
#include "side_by_side.h"
#include "stat_every_entry.h"
#include "support/spawn.h"
#include "support/temp_dir.h"
#include "support/test_device.h"
#include "win/kernel.h"
#include "win/registry.h"

namespace {

using gyrola::bench::ThreadCpu;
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

// `ls -f FOLDER > /dev/null`: the host's own unsorted listing, process start included.
// Returns the child's CPU time, user and system, in seconds.
double ListWithLs(const std::string& folder) {
    rusage usage{};
    const pid_t pid = gyrola::test::Spawn({"ls", "-f", folder}, gyrola::test::Environment());
    if (pid > 0) wait4(pid, nullptr, 0, &usage);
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

// A registry.reg of `values` DWORD values in the player's key: 200,000 make 5.5 MB.
void WriteManyValues(const std::filesystem::path& dir, int values) {
    std::ofstream out(dir / "registry.reg", std::ios::binary);
    out << "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n";
    for (int i = 0; i < values; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "\"Value %06d\"=dword:%08x\n", i, i);
        out << line;
    }
}

// Reads the file's bytes and writes them to a new file, flushed and renamed over it: the
// floor of any load and save of the file.
void CopyFileThrough(const std::filesystem::path& dir) {
    const auto file = dir / "registry.reg";
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto temp = dir / "copy.tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    fsync(fd);
    close(fd);
    std::filesystem::rename(temp, file);
}

// What a start and a quit of the player do with a registry of many values: the file read, the
// six settings looked up, one of them changed and the whole file saved. Beside it, copying the
// file through (ratio), which stays flat as the count grows when all of it is linear.
void BM_RegistryOfManyValuesBesideCopyingIt(benchmark::State& state) {
    gyrola::test::TempDir dir;
    const int values = static_cast<int>(state.range(0));
    WriteManyValues(dir.path(), values);
    DWORD round = 0;
    gyrola::bench::SideBySide(
        state,
        [&] {
            gyrola::device::Registry registry(dir.path());
            HKEY key = nullptr;
            registry.OpenKey(HKEY_CURRENT_USER, u"Software\\Quillmere\\Gyrola", true, &key,
                             nullptr);
            for (const char16_t* name :
                 {u"Volume", u"Shuffle", u"Repeat", u"BackLight", u"Shell", u"Value 100000"}) {
                DWORD data = 0;
                DWORD size = sizeof data;
                registry.QueryValue(key, name, nullptr, reinterpret_cast<BYTE*>(&data), &size);
            }
            ++round;
            registry.SetValue(key, u"Volume", REG_DWORD,
                              {reinterpret_cast<const std::uint8_t*>(&round), sizeof round});
        },
        [&] { CopyFileThrough(dir.path()); });
    state.counters["values"] = values;
}
BENCHMARK(BM_RegistryOfManyValuesBesideCopyingIt)
    ->Arg(50'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
