// Filling the system list box with a folder's worth of names: sorted insertion of 10,000
// file-like names, in enumeration (name) order and shuffled, beside plain appending.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "skin/layout.h"
#include "support/test_device.h"
#include "win/user.h"

namespace {

constexpr int kNames = 10000;

// Widens char by char, which is right only for ASCII; the names built below hold nothing else.
std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Names as a music folder holds them: artists, albums, numbered tracks, some folders.
std::vector<std::u16string> FileNames(bool shuffled) {
    const char* artists[] = {"The Quiet Hours", "aurora lane",   "Blue Meridian", "Cold Harbour",
                             "Delta Nine",      "echoes of May", "Fennel & Rye",  "Glasshouse"};
    std::vector<std::u16string> names;
    for (int i = 0; i < kNames; ++i) {
        // For i = 161 this gives "aurora lane - Album 1 - Track 2", since 161 % 8 = 1, 161 / 160 =
        // 1 and 161 % 20 + 1 = 2.
        std::string name = std::string(artists[i % 8]) + " - Album " + std::to_string(i / 160) +
                           " - Track " + std::to_string(i % 20 + 1);
        // One name in 50 is a folder, marked by a tab and ">"; the others end in their index,
        // which keeps them distinct.
        names.push_back(Ascii(i % 50 == 0 ? name + "\t>" : name + " (" + std::to_string(i) + ")"));
    }
    if (shuffled) {
        // The fixed seed gives each run the same shuffled order, so timings of different runs
        // compare.
        std::mt19937 random(12345);
        std::shuffle(names.begin(), names.end(), random);
    } else {
        // Compares UTF-16 code units, so capitals come before small letters: "The Quiet Hours"
        // sorts ahead of "aurora lane".
        std::sort(names.begin(), names.end());
    }
    return names;
}

void Fill(benchmark::State& state, DWORD style, bool shuffled) {
    gyrola::test::TestDevice device;
    const HWND list = CreateWindowExW(0, u"LISTBOX", nullptr, style, LIST_PANEL.left,
                                      LIST_PANEL.top, RectWidth(LIST_PANEL), RectHeight(LIST_PANEL),
                                      nullptr, nullptr, nullptr, nullptr);
    const std::vector<std::u16string> names = FileNames(shuffled);
    for (auto _ : state) {
        // With redrawing off, the insertions are timed without repainting the list after each one.
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        // Empties the list from the previous iteration, so each fill starts from nothing; this
        // clearing is part of the measured time.
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (const auto& name : names) {
            benchmark::DoNotOptimize(
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
    DestroyWindow(list);
}

void BM_ListBoxAddSortedShuffled10k(benchmark::State& state) {
    Fill(state, WS_VISIBLE | LBS_SORT | LBS_USETABSTOPS, true);
}
void BM_ListBoxAddSortedInNameOrder10k(benchmark::State& state) {
    Fill(state, WS_VISIBLE | LBS_SORT | LBS_USETABSTOPS, false);
}
void BM_ListBoxAppendUnsorted10k(benchmark::State& state) {
    // Without LBS_SORT each name goes to the end, so this shows the cost of adding a string
    // without the search for its place.
    Fill(state, WS_VISIBLE | LBS_USETABSTOPS, true);
}

BENCHMARK(BM_ListBoxAddSortedShuffled10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxAddSortedInNameOrder10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxAppendUnsorted10k)->Unit(benchmark::kMillisecond);

}  // namespace
