/*
 * Plays a shuffled, repeating folder by moving the device clock from deadline to deadline, so
 * hours of playback pass as fast as the messages can be handled. RunDay drives the menus to the
 * first track, then calls RunUntil once for each hour and compares that hour's object counts with
 * those of the first. The counting host supplies the frames rendered, which must match the device
 * time exactly at the end.
 */
#include "soak_day.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "counting_host.h"
#include "player/nav_helpers.h"
#include "player/player_device.h"
#include "soak_checks.h"
#include "soak_tree.h"
#include "support/temp_dir.h"

namespace gyrola::soak {
namespace {

constexpr std::uint64_t kHourMs = 3'600'000;

// The second figure in statm is the resident size in pages; a page of 4096 bytes counts as 4 kB.
long ResidentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the device until `until` as its message loop would: each message handled when it
// falls due, a track's end notice as that track ends. Counts the streams opened in `opened`.
void RunUntil(test::PlayerDevice& player, std::uint64_t until, int& opened) {
    auto& clock = player.device().clock;
    // The stream already playing on entry is the starting point, so the first track, begun before
    // hour 1, is not in the count.
    FSOUND_STREAM* stream = g_app.stream;
    while (clock.Now() < until) {
        const auto due = clock.NextDeadline();
        // Stops at the next deadline when it lies strictly between now and `until`, and otherwise
        // goes straight to `until`. At 0 with a deadline at 250 and `until` at 3,600,000, the
        // clock moves to 250.
        clock.AdvanceTo(due && *due > clock.Now() && *due < until ? *due : until);
        player.Pump();
        if (g_app.stream != stream) ++opened, stream = g_app.stream;
    }
    player.Pump();
}

bool Choose(const std::u16string& text) {
    const int index = test::IndexOf(text);
    if (index < 0) return false;
    test::Select(index);
    OnCenterButton();
    return true;
}

}  // namespace

int RunDay(int tracks, int hours) {
    test::TempDir storage;
    MakeDayFolder(storage.path(), tracks);
    // Borrowed from the device that owns the host, so it may be used only while `player` lives.
    CountingHost* host = nullptr;
    test::PlayerDevice player([&](device::Options& o) { o.storage = storage.path(); },
                              PlayerResources(),
                              [&](device::Device& device) {
                                  auto made = std::make_unique<CountingHost>(device);
                                  host = made.get();
                                  return made;
                              });
    const auto started = std::chrono::steady_clock::now();
    // The pump between the two choices lets the first one take effect before the next text is
    // looked up.
    if (!player.Start() || !Choose(u"Explore\t>") || !(player.Pump(), Choose(u"Day\t>"))) {
        std::printf("day: the player did not show the folder\n");
        return 1;
    }
    g_app.shuffle = TRUE;
    g_app.repeatMode = REPEAT_ALL;
    player.Pump();
    if (!Choose(u"track 0000") || !(player.Pump(), g_app.streamOpen)) {
        std::printf("day: the first track did not start\n");
        return 1;
    }

    auto& clock = player.device().clock;
    const std::uint64_t start = clock.Now();
    long firstHourKb = 0;
    DeviceCounts firstHour{};
    bool ok = true;
    int opened = 0;
    for (int hour = 1; hour <= hours; ++hour) {
        // Each target is reckoned from `start` and not from the previous hour's end, so no error
        // adds up over the hours.
        RunUntil(player, start + static_cast<std::uint64_t>(hour) * kHourMs, opened);
        const long kb = ResidentKb();
        const DeviceCounts counts = CountDeviceObjects();
        const std::string broken = CheckInvariants();
        // The first hour is the baseline, which keeps start-up and first-use allocations out of
        // the comparison.
        if (hour == 1) firstHourKb = kb, firstHour = counts;
        std::printf(
            "day: hour %2d: resident %ld kB, %zu GDI objects, %zu handles, queue %d of "
            "%d, %d tracks opened, %s%s\n",
            hour, kb, counts.gdiObjects, counts.kernelObjects, g_app.queuePos, g_app.queueCount,
            opened, g_app.streamOpen && !g_app.paused ? "playing" : "STOPPED",
            broken.empty() ? "" : (", " + broken).c_str());
        std::fflush(stdout);
        ok = ok && broken.empty() && g_app.streamOpen && !g_app.paused &&
             counts.gdiObjects == firstHour.gdiObjects &&
             counts.kernelObjects == firstHour.kernelObjects;
    }
    const long growthKb = ResidentKb() - firstHourKb;
    const std::uint64_t playedMs = clock.Now() - host->openedAt();
    // Each clock value is turned into whole frames before subtracting, because rounding the
    // difference instead can be one frame off. At 44100 Hz from 7 ms to 10 ms this gives 441 - 308
    // = 133, where 3 ms alone would give 132.
    const std::uint64_t expectedFrames =
        clock.Now() * static_cast<std::uint64_t>(host->rate()) / 1000 -
        host->openedAt() * host->rate() / 1000;
    std::printf(
        "day: %d h of device time in %.0f s; resident memory grew %ld kB after hour 1; "
        "sound output %llu frames at %d Hz = %.3f s for %.3f s of device time\n",
        hours, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
        growthKb, static_cast<unsigned long long>(host->frames()), host->rate(),
        static_cast<double>(host->frames()) / host->rate(), static_cast<double>(playedMs) / 1000);
    // Memory that shrank passes, as the growth is then negative.
    ok = ok && growthKb < 1024 && host->frames() == expectedFrames;
    std::printf("day: %s\n", ok ? "all figures hold" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace gyrola::soak
