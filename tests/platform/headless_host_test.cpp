#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/png_reader.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "support/test_device.h"
#include "support/wav_reader.h"
#include "win/windows.h"

namespace gyrola::device {
namespace {

// What reached the window system, with the device time it arrived at.
struct Delivered {
    std::uint64_t at;
    std::string what;
    bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Delivered& d) {
    return os << d.at << ":" << d.what;
}

class HeadlessHostTest : public ::testing::Test {
  protected:
    // A host on this fixture's clock and screen whose input is recorded in `delivered`.
    std::unique_ptr<HeadlessHost> Host(std::string_view script,
                                       std::filesystem::path audioOut = {}) {
        InputSink sink{
            [this](UINT message, int x, int y) {
                const char* name = message == WM_LBUTTONDOWN ? "down"
                                   : message == WM_LBUTTONUP ? "up"
                                                             : "move";
                Record(std::string(name) + " " + std::to_string(x) + " " + std::to_string(y));
            },
            [this](UINT vk) { Record("key " + std::to_string(vk)); },
            [this] { Record("close"); },
            [this](bool active) { Record(active ? "active" : "inactive"); },
            [this] { Record("restore"); },
        };
        return std::make_unique<HeadlessHost>(clock, screen,
                                              ParseScript(script, screen.width, screen.height),
                                              sink, std::move(audioOut));
    }

    void Record(std::string what) { delivered.push_back({clock.Now(), std::move(what)}); }

    Clock clock{Clock::Mode::Virtual};
    Screen screen{240, 320};
    std::vector<Delivered> delivered;
    test::TempDir dir;
};

TEST_F(HeadlessHostTest, WaitsRunTimersAndInputArrivesAtTheCurrentDeviceTime) {
    auto host = Host("tap 10 20\nwait 1000\nkey UP\nwait 0\nclose\n");
    // A window system with one 300 ms timer: idle, it waits for input until the timer is due.
    std::uint64_t timerDue = 300;
    std::vector<std::uint64_t> fired;
    int idles = 0;
    while (host->WaitForInput(timerDue)) {
        ++idles;
        if (clock.Now() >= timerDue) {
            fired.push_back(clock.Now());
            timerDue += 300;
        }
    }
    EXPECT_EQ(delivered,
              (std::vector<Delivered>{
                  {0, "down 10 20"}, {0, "up 10 20"}, {1000, "key 38"}, {1000, "close"}}));
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{300, 600, 900}));
    EXPECT_EQ(clock.Now(), 1000u);
    // Each input and each step of the wait came back to the window system separately.
    EXPECT_EQ(idles, 2 + 4 + 2);
    EXPECT_FALSE(host->WaitForInput(std::nullopt)) << "the run stays over";
}

TEST_F(HeadlessHostTest, WithoutAScriptTheRunEndsAtTheFirstIdle) {
    auto host = Host("");
    EXPECT_FALSE(host->WaitForInput(500));
    EXPECT_EQ(clock.Now(), 0u);
}

TEST_F(HeadlessHostTest, PollGoesOnWithTheScriptOnlyWhenAWaitWasSleptThrough) {
    auto host = Host("down 5 5\nwait 500\nup 5 5\nkey 0x41\n");
    ASSERT_TRUE(host->WaitForInput(std::nullopt));  // the pen-down
    // The wait starts; a timer due at 100 runs a handler that sleeps and peeks once.
    ASSERT_TRUE(host->WaitForInput(100));
    EXPECT_EQ(clock.Now(), 100u);
    host->PollInput();
    clock.Sleep(400);
    host->PollInput();  // at 500: the pen lifts; at most one input per call
    host->PollInput();  // and no more while the handler does not sleep
    EXPECT_EQ(delivered, (std::vector<Delivered>{{0, "down 5 5"}, {500, "up 5 5"}}));

    ASSERT_TRUE(host->WaitForInput(std::nullopt));
    EXPECT_EQ(delivered.back(), (Delivered{500, "key 65"}));
    EXPECT_FALSE(host->WaitForInput(std::nullopt));
}

TEST_F(HeadlessHostTest, AScriptThatEndsWithThePenDownLiftsItForAWaitingHandler) {
    auto host = Host("down 5 5\nmove 6 7\nwait 300\n");
    ASSERT_TRUE(host->WaitForInput(std::nullopt));
    ASSERT_TRUE(host->WaitForInput(std::nullopt));
    // A handler that waits for the pen to lift, sleeping between polls.
    for (int i = 0; i < 4; ++i) {
        host->PollInput();
        clock.Sleep(200);
    }
    EXPECT_EQ(delivered,
              (std::vector<Delivered>{{0, "down 5 5"}, {0, "move 6 7"}, {600, "up 6 7"}}));
    EXPECT_FALSE(host->WaitForInput(std::nullopt));
}

TEST_F(HeadlessHostTest, AHandlerThatSleepsBetweenPollsIsWaitingForInput) {
    auto host = Host("down 5 5\nmove 6 6\nwait 300\nmove 7 7\nup 7 7\nscreenshot " +
                     (dir.path() / "late.png").string() + "\nkey UP\n");
    ASSERT_TRUE(host->WaitForInput(std::nullopt));
    // A handler that drains its queue polls without sleeping: the script waits for idle.
    host->PollInput();
    host->PollInput();
    EXPECT_EQ(delivered.size(), 1u);
    // One that sleeps between polls gets one input a poll, and the waits start there.
    std::vector<std::uint64_t> polls;
    while (delivered.size() < 5 && polls.size() < 20) {
        polls.push_back(clock.Now());
        host->PollInput();
        clock.Sleep(200);
    }
    EXPECT_EQ(polls, (std::vector<std::uint64_t>{0, 200, 400, 600, 800, 1000, 1200}));
    EXPECT_EQ(delivered, (std::vector<Delivered>{{0, "down 5 5"},
                                                 {200, "move 6 6"},
                                                 {800, "move 7 7"},  // the wait ran 400 to 700
                                                 {1000, "up 7 7"},
                                                 {1200, "key 38"}}));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "late.png"));
}

TEST_F(HeadlessHostTest, ScreenshotsShowWhatAPersonWouldSee) {
    screen = Screen(4, 3);
    screen.pixels.assign(12, 0x00FF8000u);
    const auto lit = dir.path() / "lit.png";
    const auto dark = dir.path() / "dark.png";
    auto host = Host("screenshot " + lit.string() + "\nwait 10\nscreenshot " + dark.string() +
                     "\nkey UP\n");
    ASSERT_TRUE(host->WaitForInput(std::nullopt));  // the first screenshot, then the wait
    screen.powerOn = false;
    ASSERT_TRUE(host->WaitForInput(std::nullopt));  // the second screenshot, then the key
    EXPECT_EQ(delivered.size(), 1u);

    const auto litPng = test::ReadPng(lit);
    ASSERT_TRUE(litPng);
    EXPECT_EQ(litPng->width, 4);
    EXPECT_EQ(litPng->height, 3);
    EXPECT_EQ(litPng->pixels, screen.pixels);
    const auto darkPng = test::ReadPng(dark);
    ASSERT_TRUE(darkPng);
    EXPECT_EQ(darkPng->pixels, std::vector<std::uint32_t>(12, 0u));
    EXPECT_TRUE(host->ok());
}

TEST_F(HeadlessHostTest, AFailedScreenshotEndsTheRunAndIsReported) {
    const auto bad = dir.path() / "missing" / "a.png";
    auto host = Host("screenshot " + bad.string() + "\nkey UP\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host->WaitForInput(std::nullopt));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("gyrola: cannot write " + bad.string() + ": ", 0), 0u) << err;
    EXPECT_TRUE(delivered.empty());
    EXPECT_FALSE(host->ok());
}

TEST_F(HeadlessHostTest, AudioPullsExactlyTheFramesOfEachAdvanceIntoTheWav) {
    const auto wavFile = dir.path() / "out.wav";
    std::ofstream(wavFile) << "the previous run's";
    auto host = Host("", wavFile);

    // Each frame carries its own number in both channels, so a lost or doubled frame shows.
    std::int16_t counter = 0;
    std::uint64_t pulled = 0;
    auto pull = [&](std::int16_t* out, int frames) {
        for (int i = 0; i < frames; ++i, ++counter) out[2 * i] = out[2 * i + 1] = counter;
        pulled += static_cast<std::uint64_t>(frames);
    };
    ASSERT_TRUE(host->Audio()->Open({44100, 2, 4096}, pull));
    for (std::uint64_t t : {1, 3, 10, 11, 250, 1001}) clock.AdvanceTo(t);
    EXPECT_EQ(pulled, 1001u * 44100 / 1000);  // 44144: every advance's share, none lost

    host->Audio()->Close();
    clock.AdvanceTo(2000);
    EXPECT_EQ(pulled, 44144u) << "nothing plays while the output is closed";
    ASSERT_TRUE(host->Audio()->Open({44100, 2, 4096}, pull));
    clock.Sleep(7);
    EXPECT_EQ(pulled, 44144u + 308);  // frames(2007) - frames(2000) = 88508 - 88200
    host->Audio()->Close();
    EXPECT_EQ(test::ReadFile(wavFile), "the previous run's") << "until the run is over";
    EXPECT_TRUE(host->Finish());

    const auto wav = test::ReadWav(wavFile);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 44100);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->dataSize, pulled * 4);
    ASSERT_EQ(wav->samples.size(), pulled * 2);
    for (size_t i = 0; i < wav->samples.size(); ++i) {
        ASSERT_EQ(wav->samples[i], static_cast<std::int16_t>(i / 2)) << i;
    }
    EXPECT_TRUE(host->ok());
}

TEST_F(HeadlessHostTest, TheWavTakesTheFormatOfTheFirstOutput) {
    const auto wavFile = dir.path() / "out.wav";
    auto host = Host("", wavFile);
    ASSERT_TRUE(host->Audio()->Open({22050, 1, 1024}, [](std::int16_t* out, int frames) {
        std::fill(out, out + frames, std::int16_t{7});
    }));
    clock.AdvanceTo(100);
    EXPECT_TRUE(host->Finish());
    const auto wav = test::ReadWav(wavFile);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 22050);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->samples, std::vector<std::int16_t>(2205, 7));
}

TEST_F(HeadlessHostTest, MessageBoxesAreOneUtf8LineOnStderr) {
    auto host = Host("");
    testing::internal::CaptureStderr();
    host->ShowMessageBox(u"Sound System Error", u"Caf\u00e9 \U0001F3B5\nline two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sound System Error: Caf\xC3\xA9 \xF0\x9F\x8E\xB5 line two\n");
}

TEST_F(HeadlessHostTest, ABadLineStopsTheRunWhenItIsReached) {
    const auto file = dir.path() / "bad.script";
    std::ofstream(file) << "key UP\nwait 10\nhop\nkey DOWN\n";
    auto host = std::make_unique<HeadlessHost>(
        clock, screen, ScriptReader(file, 240, 320),
        InputSink{[](UINT, int, int) {}, [this](UINT vk) { Record("key " + std::to_string(vk)); },
                  [] {}, [](bool) {}, [] {}});
    testing::internal::CaptureStderr();
    while (host->WaitForInput(std::nullopt)) {
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "gyrola: " + file.string() + ":3: unknown command 'hop'\n");
    EXPECT_EQ(delivered, (std::vector<Delivered>{{0, "key 38"}})) << "what came before ran";
    EXPECT_TRUE(host->scriptFailed());
    EXPECT_FALSE(host->ok());
}

TEST_F(HeadlessHostTest, AScriptThatCannotBeReadStopsTheBootCleanly) {
    try {
        test::TestDevice device([&](Options& o) { o.script = dir.path() / "missing.script"; });
        ADD_FAILURE() << "booted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot read ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(HasCurrent());
    test::TestDevice next;  // and the next device boots
    EXPECT_TRUE(dynamic_cast<HeadlessHost*>(next.device().host.get()));
}

// The scripted host driving the real window system: what a window sees, and when.
std::vector<Delivered>* g_seen = nullptr;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::uint64_t now = Current().clock.Now();
    switch (msg) {
        case WM_LBUTTONDOWN:
            g_seen->push_back({now, "down"});
            // Like a held button: sleep and peek until the pen lifts, dispatching nothing.
            for (MSG m; !PeekMessageW(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE);) {
                Current().clock.Sleep(200);
            }
            g_seen->push_back({Current().clock.Now(), "up, found by peeking"});
            return 0;
        case WM_LBUTTONUP:
            g_seen->push_back({now, "up"});
            return 0;
        case WM_KEYDOWN:
            g_seen->push_back({now, "key " + std::to_string(wParam)});
            return 0;
        case WM_TIMER:
            g_seen->push_back({now, "timer"});
            return 0;
        case WM_CLOSE:
            g_seen->push_back({now, "close"});
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(HeadlessHostTest, AScriptDrivesTheWindowSystemUntilItEnds) {
    const auto file = dir.path() / "run.script";
    std::ofstream(file) << "down 10 10\nwait 500\nup 10 10\nwait 450\ntap 20 20\n"
                           "key RIGHT\nwait 100\nclose\nwait 5000\n";
    test::TestDevice device([&](Options& o) { o.script = file; });
    std::vector<Delivered> seen;
    g_seen = &seen;
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"Recorder";
    ASSERT_TRUE(RegisterClassW(&wc));
    const HWND hwnd = CreateWindowExW(0, u"Recorder", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    SetTimer(hwnd, 1, 300, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    g_seen = nullptr;
    // The pen-down handler holds the GUI thread, sleeping between peeks: the wait starts at
    // its second peek (200) and the pen lifts at the first peek after it (800); the timer
    // comes once the handler returns. The tap's pen-down handler gets its pen-up at its second
    // peek; the key, the wait and the close then come at idle points.
    EXPECT_EQ(seen, (std::vector<Delivered>{{0, "down"},
                                            {800, "up, found by peeking"},
                                            {800, "timer"},
                                            {1100, "timer"},
                                            {1250, "down"},
                                            {1450, "up, found by peeking"},
                                            {1450, "timer"},
                                            {1450, "key 39"},
                                            {1550, "close"}}));
    EXPECT_EQ(device.device().clock.Now(), 1550u) << "the player quit: the run ended there";
}

}  // namespace
}  // namespace gyrola::device
