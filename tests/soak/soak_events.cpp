/*
 * Builds a script as text, one line per event, and hands it to the headless host's parser. Event
 * draws a kind of gesture by weight, and the gesture methods turn it into pen, key and wait lines
 * that all pass through Add. One seeded generator feeds every choice, so an added, removed or
 * reordered draw changes the events that follow it for the same seed.
 */
#include "soak_events.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "skin/layout.h"

namespace gyrola::soak {
namespace {

constexpr UINT kKeys[] = {VK_RETURN, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 0x41, VK_ESCAPE, VK_SPACE};

class Generator {
  public:
    Generator(std::uint32_t seed, int count) : random_(seed), count_(count) {}

    // A gesture may write several lines and is cut off at `count_`, so the script has exactly that
    // many, and its last tap or drag may lack its pen up.
    device::Script Run() {
        while (lines_ < count_) Event();
        return device::ParseScript(text_, FACE_WIDTH, FACE_HEIGHT);
    }

  private:
    // Both ends are included, and `low` must not exceed `high`.
    int Uniform(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    // One line of script text per event, so that line numbers count the events.
    void Add(const std::string& line) {
        if (lines_ < count_) text_ += line + "\n", ++lines_;
    }
    void Pen(UINT message, POINT p) {
        const char* command = message == WM_LBUTTONDOWN ? "down"
                              : message == WM_MOUSEMOVE ? "move"
                                                        : "up";
        Add(std::string(command) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    void Wait(int ms) { Add("wait " + std::to_string(ms)); }
    void Key(UINT vk) { Add("key " + std::to_string(vk)); }

    POINT Anywhere() { return {Uniform(0, FACE_WIDTH - 1), Uniform(0, FACE_HEIGHT - 1)}; }
    // A RECT's right and bottom edges lie outside it, so 10 to 20 yields 10 to 19. The rectangle
    // must not be empty, or the range would be reversed.
    POINT Inside(const RECT& r) {
        return {Uniform(r.left, r.right - 1), Uniform(r.top, r.bottom - 1)};
    }
    // A point at `degrees` and `radius` from the wheel's centre, kept on the screen.
    POINT OnRing(double degrees, int radius) {
        const double cx = (WHEEL_AREA.left + WHEEL_AREA.right) / 2.0;
        const double cy = (WHEEL_AREA.top + WHEEL_AREA.bottom) / 2.0;
        const double rad = degrees * M_PI / 180.0;
        // Degrees run clockwise from the top, as screen y grows downwards: 0 lies straight above
        // the centre and 90 to its right.
        const long x = std::lround(cx + radius * std::sin(rad));
        const long y = std::lround(cy - radius * std::cos(rad));
        return {std::clamp<LONG>(x, 0, FACE_WIDTH - 1), std::clamp<LONG>(y, 0, FACE_HEIGHT - 1)};
    }
    const RECT& Button() {
        const RECT* buttons[] = {&BACK_BUTTON.area, &FORWARD_BUTTON.area, &MENU_BUTTON.area,
                                 &PLAY_PAUSE_BUTTON.area, &CENTER_AREA};
        return *buttons[Uniform(0, 4)];
    }

    void Tap(POINT p) {
        Pen(WM_LBUTTONDOWN, p);
        // One tap in four is held for up to 400 ms, and the others lift at once.
        if (Uniform(0, 3) == 0) Wait(Uniform(1, 400));
        Pen(WM_LBUTTONUP, p);
    }

    // Down on the ring, a few steps around it either way, sometimes off it, then up.
    void Drag() {
        // Both radii stay two pixels inside the ring's edges, so that the drag starts on the ring
        // and not on its border.
        const int inner = RectWidth(CENTER_AREA) / 2 + 2;
        const int outer = RectWidth(WHEEL_AREA) / 2 - 2;
        double angle = Uniform(0, 359);
        int radius = Uniform(inner, outer);
        Pen(WM_LBUTTONDOWN, OnRing(angle, radius));
        const int direction = Uniform(0, 1) ? 1 : -1;
        for (int steps = Uniform(1, 24); steps > 0; --steps) {
            // Mostly keeps its direction with small slips back: for direction -1, a draw of 45
            // turns by -45 and a draw of -4 by +4.
            angle += direction * Uniform(-4, 45);
            // About one move in ten takes a new radius, which may fall in the centre or beyond the
            // wheel. It holds for the later moves until it is drawn again.
            if (Uniform(0, 9) == 0) radius = Uniform(0, outer + 30);
            Pen(WM_MOUSEMOVE, OnRing(angle, radius));
            if (Uniform(0, 5) == 0) Wait(Uniform(1, 300));
        }
        Pen(WM_LBUTTONUP, OnRing(angle, radius));
    }

    // BACK or FORWARD held long enough to scan.
    void Hold() {
        const POINT p = Inside(Uniform(0, 1) ? BACK_BUTTON.area : FORWARD_BUTTON.area);
        Pen(WM_LBUTTONDOWN, p);
        Wait(Uniform(500, 4000));
        Pen(WM_LBUTTONUP, p);
    }

    // Pen messages out of their usual order: a move or an up with no down, a down not lifted.
    void Stray() {
        const UINT messages[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP};
        Pen(messages[Uniform(0, 2)], Anywhere());
    }

    void Event() {
        // Each bound is the running total of the weights in percent: a drag takes the rolls 42 to
        // 53, which is 12 in 100. Changing one weight means shifting the bounds after it.
        const int roll = Uniform(0, 99);
        if (roll < 18) {
            Tap(Anywhere());
        } else if (roll < 42) {
            Tap(Inside(Button()));
        } else if (roll < 54) {
            Drag();
        } else if (roll < 57) {
            Hold();
        } else if (roll < 75) {
            Key(kKeys[Uniform(0, static_cast<int>(std::size(kKeys)) - 1)]);
        } else if (roll < 80) {
            Stray();
        } else if (roll < 95) {
            // Nine of ten of these waits last at most 500 ms; the tenth lasts up to 3 seconds.
            Wait(Uniform(0, 9) ? Uniform(0, 500) : Uniform(500, 3000));
        } else {
            Wait(Uniform(3000, 6000));
        }
    }

    // The standard fixes this engine's sequence but not how uniform_int_distribution maps it, so a
    // seed repeats its events only with the same standard library.
    std::mt19937 random_;
    int count_;
    std::string text_;
    int lines_ = 0;
};

}  // namespace

device::Script GenerateEvents(std::uint32_t seed, int count) {
    return Generator(seed, count).Run();
}

}  // namespace gyrola::soak
