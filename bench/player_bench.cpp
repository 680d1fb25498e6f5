// The player at its everyday work, side by side with what the host does for the same: listing
// a folder of 10,000 tracks beside a sorted readdir of it (and the floor of that figure), and
// one wheel step in the list beside copying one frame of the screen.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "nav/browser.h"
#include "nav/views.h"
#include "player/player_device.h"
#include "side_by_side.h"
#include "skin/layout.h"
#include "stat_every_entry.h"
#include "support/face_points.h"
#include "support/temp_dir.h"

namespace {

using gyrola::bench::SideBySide;
using gyrola::test::PlayerDevice;
using gyrola::test::RingPoint;

// Fills the storage folder `folder` with `count` empty tracks named as a music folder names
// them.
void MakeTracks(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    const char* artists[] = {"The Quiet Hours", "aurora lane",   "Blue Meridian", "Cold Harbour",
                             "Delta Nine",      "echoes of May", "Fennel & Rye",  "Glasshouse"};
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(artists[i % 8]) + " - Album " +
                                 std::to_string(i / 160) + " - Track " +
                                 std::to_string(i % 20 + 1) + " (" + std::to_string(i) + ").mp3";
        std::ofstream(folder / name);
    }
}

// The host's own listing: the names of the folder, sorted.
std::vector<std::string> SortedReaddir(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

HWND List() {
    return GetDlgItem(g_app.hwndMain, IDC_LIST);
}

// Starts the player and opens Explore on the storage root.
bool StartInExplore(PlayerDevice& player) {
    if (!player.Start()) return false;
    SendMessageW(List(), LB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(u"Explore"));
    OnCenterButton();
    return player.Pump();
}

void BM_ListFolderBesideSortedReaddir(benchmark::State& state) {
    PlayerDevice player;
    MakeTracks(player.test().storage() / "Big", 10000);
    if (!StartInExplore(player)) state.SkipWithError("the player did not start");
    const std::string host = (player.test().storage() / "Big").string();
    SideBySide(
        state,
        [&] {
            ListFolder(List(), u"\\Big\\");
            player.Pump();
        },
        [&] { benchmark::DoNotOptimize(SortedReaddir(host)); });
    if (SendMessageW(List(), LB_GETCOUNT, 0, 0) != 10000) state.SkipWithError("wrong count");
}
BENCHMARK(BM_ListFolderBesideSortedReaddir)->Unit(benchmark::kMillisecond);

void BM_WheelStepBesideFrameCopy(benchmark::State& state) {
    PlayerDevice player;
    MakeTracks(player.test().storage() / "Big", 1000);
    if (!StartInExplore(player)) state.SkipWithError("the player did not start");
    ListFolder(List(), u"\\Big\\");
    SendMessageW(List(), LB_SETCURSEL, 500, 0);
    player.Pump();
    const POINT grab = RingPoint(0);
    player.Pen(WM_LBUTTONDOWN, grab.x, grab.y);
    const POINT turned = RingPoint(15);
    player.Pen(WM_MOUSEMOVE, turned.x, turned.y);
    if (SendMessageW(List(), LB_GETCURSEL, 0, 0) != 501) state.SkipWithError("no list step");
    player.Pen(WM_MOUSEMOVE, grab.x, grab.y);
    // Each move turns the wheel 15 degrees, back and forth: one list step every time.
    bool forth = true;
    std::vector<std::uint32_t> frame(FACE_WIDTH * FACE_HEIGHT, 0x336699);
    std::vector<std::uint32_t> copy(frame.size());
    SideBySide(
        state,
        [&] {
            const POINT to = RingPoint(forth ? 15 : 0);
            forth = !forth;
            player.Pen(WM_MOUSEMOVE, to.x, to.y);
        },
        [&] {
            std::memcpy(copy.data(), frame.data(), frame.size() * sizeof frame[0]);
            benchmark::ClobberMemory();
        },
        100);
    const POINT up = RingPoint(forth ? 0 : 15);
    player.Pen(WM_LBUTTONUP, up.x, up.y);
}
BENCHMARK(BM_WheelStepBesideFrameCopy);

}  // namespace

// The least any search that gives each entry's attributes, as the device's does, must do:
// read the folder and stat every entry. Beside the sorted readdir, the floor of the figure
// above.
void BM_StatAllBesideSortedReaddir(benchmark::State& state) {
    gyrola::test::TempDir storage;
    MakeTracks(storage.path() / "Big", 10000);
    const std::string host = (storage.path() / "Big").string();
    SideBySide(
        state, [&] { StatEveryEntry(host); },
        [&] { benchmark::DoNotOptimize(SortedReaddir(host)); });
}
BENCHMARK(BM_StatAllBesideSortedReaddir)->Unit(benchmark::kMillisecond);
