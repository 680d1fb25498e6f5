// Waits on the desktop, in a real X server: the sound system's error box shows over the painted
// face and closes by its button or a key, and a signal ends the program at once whatever is
// up, the box or a held button's scanning.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <thread>

#include "desktop/desktop_fixture.h"
#include "support/face_points.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t kCaptionBar = 0x000080;  // the box's title bar, 0xRRGGBB
constexpr std::uint32_t kOkButton = 0xD4D0C8;

// The bounds of the pixels of `color`, or nothing when there are none.
std::optional<RECT> Bounds(const Capture& c, std::uint32_t color) {
    std::optional<RECT> r;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            if (c.At(x, y) != color) continue;
            if (!r) r = RECT{x, y, x + 1, y + 1};
            r = RECT{std::min<LONG>(r->left, x), std::min<LONG>(r->top, y),
                     std::max<LONG>(r->right, x + 1), std::max<LONG>(r->bottom, y + 1)};
        }
    }
    return r;
}

class ModalTest : public DesktopTest {
  protected:
    // The window's picture once `holds` is true of it, within 10 s.
    template <typename Holds>
    std::optional<Capture> WaitFor(const std::string& window, Holds holds) {
        for (int i = 0; i < 100; ++i) {
            if (auto shot = x->Grab(window); shot && holds(*shot)) return shot;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    static bool BoxShown(const Capture& c) {
        const auto bar = Bounds(c, kCaptionBar);
        return bar && bar->right - bar->left > 100;
    }

    // A player whose sound system cannot start, with its box up over the face.
    std::unique_ptr<Process> PlayerWithBox(std::string* window, std::optional<Capture>* shown) {
        auto player = Player({}, {"SDL_AUDIODRIVER=nosuchdriver"});
        *window = FaceWindow();
        if (window->empty()) return player;
        *shown = WaitFor(*window, BoxShown);
        return player;
    }
};

TEST_F(ModalTest, TheSoundErrorBoxShowsOverTheFaceAndClosesByItsButtonOrAKey) {
    for (const char* how : {"Return", "Escape", "BackSpace", "pen"}) {
        SCOPED_TRACE(how);
        std::string window;
        std::optional<Capture> shown;
        auto player = PlayerWithBox(&window, &shown);
        ASSERT_TRUE(shown) << player->err();
        // The face is painted around the box: the status bar and the wheel's bottom corners.
        const auto bar = Bounds(*shown, kCaptionBar);
        EXPECT_NE(shown->At(120, 12), 0u);
        EXPECT_NE(shown->At(60, 300), 0u);
        EXPECT_GT(bar->top, 28) << "below the status bar";

        if (std::string(how) == "pen") {
            const auto ok = Bounds(*shown, kOkButton);
            ASSERT_TRUE(ok);
            ASSERT_TRUE(x->Click(window, (ok->left + ok->right) / 2, (ok->top + ok->bottom) / 2));
        } else {
            ASSERT_TRUE(x->Key(window, how));
        }
        const auto after = WaitFor(window, [](const Capture& c) { return !BoxShown(c); });
        ASSERT_TRUE(after);
        EXPECT_NE(after->At(120, 200), 0u) << "the face is whole again";
        EXPECT_FALSE(player->Wait(0ms)) << "the player runs on";
        EXPECT_NE(player->err().find("Sound System Error: Error initializing output device.\n"),
                  std::string::npos)
            << player->err();
    }
}

TEST_F(ModalTest, ASignalEndsTheProgramAtOnceWhileTheBoxIsUp) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::string window;
        std::optional<Capture> shown;
        auto player = PlayerWithBox(&window, &shown);
        ASSERT_TRUE(shown) << player->err();
        ASSERT_EQ(kill(player->pid(), signal), 0);
        EXPECT_EQ(player->Wait(1s), 0) << player->err();
    }
}

// FORWARD held while a track plays scans through it until the pen lifts; a signal lifts it.
TEST_F(ModalTest, ASignalEndsTheProgramAtOnceWhileAButtonIsHeld) {
    fs::create_directories(dir.path() / "music" / "Album");
    fs::copy_file(fs::path(GYROLA_SOURCE_DIR) / "demo" / "Harbour Lights" / "01 Morning Tide.mp3",
                  dir.path() / "music" / "Album" / "01.mp3");
    auto player = Player();
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    const auto menu = x->Grab(window);
    ASSERT_TRUE(menu);
    // Explore, the folder, its track: each Return shows a new list, then the track.
    auto last = menu;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(x->Key(window, "Return"));
        last = WaitFor(window, [&](const Capture& c) { return c.pixels != last->pixels; });
        ASSERT_TRUE(last);
    }
    const POINT forward = RectMiddle(FORWARD_BUTTON.area);
    ASSERT_TRUE(x->Press(window, forward.x, forward.y, true));
    // Held past the next tick, the button scans: the pen is still down when the signal comes.
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(kill(player->pid(), SIGTERM), 0);
    EXPECT_EQ(player->Wait(1s), 0) << player->err();
    x->Press(window, forward.x, forward.y, false);
}

}  // namespace
}  // namespace gyrola::test
