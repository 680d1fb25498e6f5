// Update regions, WM_PAINT and WM_ERASEBKGND, and what a window's context may draw on.
#include <map>

#include "platform/user_fixture.h"

namespace gyrola::test {
namespace {

using Trace = std::vector<std::tuple<HWND, UINT, How>>;

// Records what each window is told to paint. The constructor installs an answer in the log that
// handles WM_PAINT and, on request, WM_ERASEBKGND; a test then changes windows, calls Paint() and
// compares the list.
class PaintTest : public UserTest {
  protected:
    // Windows answer WM_PAINT by painting with BeginPaint; the rectangles and erase flags
    // they were given are kept.
    PaintTest() {
        log_.answer = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            // A fixed answer wins over a brush in `fills`. With neither, the erase falls through
            // to the end of the handler and is left unanswered.
            if (msg == WM_ERASEBKGND && eraseAnswer) return *eraseAnswer;
            if (msg == WM_ERASEBKGND && fills.contains(hwnd)) {
                RECT r;
                GetClientRect(hwnd, &r);
                // For WM_ERASEBKGND, wParam carries the context to draw on. The contains() check
                // above keeps operator[] from adding a null brush for an unknown window.
                FillRect(reinterpret_cast<HDC>(wParam), &r, fills[hwnd]);
                return 1;
            }
            if (msg != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            // Read after BeginPaint, which sends the erase first: `fErase` is still TRUE here if
            // no one erased the background.
            painted.push_back({hwnd, ps.rcPaint, ps.fErase});
            EndPaint(hwnd, &ps);
            return 0;
        };
    }
    // Brushes put into `fills` belong to the fixture, so tests do not delete them.
    ~PaintTest() override {
        for (auto& [hwnd, brush] : fills) DeleteObject(brush);
    }

    struct Painted {
        HWND hwnd;
        RECT rect;
        BOOL erase;
        // RECT has no equality operator of its own, and comparing vectors of Painted needs one.
        bool operator==(const Painted& o) const {
            return hwnd == o.hwnd && rect.left == o.rect.left && rect.top == o.rect.top &&
                   rect.right == o.rect.right && rect.bottom == o.rect.bottom && erase == o.erase;
        }
    };
    std::vector<Painted> painted;
    std::optional<LRESULT> eraseAnswer;
    std::map<HWND, HBRUSH> fills;  // windows that erase with a colour of their own

    // Runs the loop until it is idle and returns the paints of this run alone, so an empty result
    // means nothing was invalid.
    std::vector<Painted> Paint() {
        painted.clear();
        Pump();
        return painted;
    }
    COLORREF Pixel(int x, int y) {
        // The screen keeps red in the high byte and COLORREF keeps it in the low one: 0xFF0000 on
        // the screen becomes RGB(255, 0, 0), which is 0x0000FF.
        const std::uint32_t p = device().screen.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void Fill(HWND hwnd, COLORREF color) {
        HDC hdc = GetDC(hwnd);
        // Far larger than the screen on each side, so the pixels that change are decided by the
        // context's clipping and not by this rectangle.
        RECT r{-1000, -1000, 1000, 1000};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(hdc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, hdc);
    }
};

TEST_F(PaintTest, EraseOnlyWhenAnInvalidationAskedForIt) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 100, 100});
    EXPECT_EQ(Paint(), (std::vector<Painted>{{w, {0, 0, 100, 100}, TRUE}}));
    log_.seen.clear();
    RECT a{10, 10, 20, 20}, b{50, 40, 60, 45};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    // The two rectangles arrive as one paint with their bounding box: left and top from `a` (10,
    // 10), right and bottom from `b` (60, 45).
    EXPECT_EQ(Paint(), (std::vector<Painted>{{w, {10, 10, 60, 45}, FALSE}}));
    EXPECT_EQ(log_.Trace({WM_PAINT, WM_ERASEBKGND}), (Trace{{w, WM_PAINT, How::Queued}}));
    // One invalidation with erase is enough, whatever the others say.
    InvalidateRect(w, &a, TRUE);
    InvalidateRect(w, nullptr, FALSE);
    log_.seen.clear();
    EXPECT_EQ(Paint(), (std::vector<Painted>{{w, {0, 0, 100, 100}, TRUE}}));
    EXPECT_EQ(log_.Trace({WM_PAINT, WM_ERASEBKGND}),
              (Trace{{w, WM_PAINT, How::Queued}, {w, WM_ERASEBKGND, How::Sent}}));
    // A handler that erases answers non-zero: the painter is told it need not.
    eraseAnswer = 1;
    // The erase is asked for as before, but the handler now answers 1, so BeginPaint reports
    // FALSE.
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(Paint(), (std::vector<Painted>{{w, {0, 0, 100, 100}, FALSE}}));
    EXPECT_EQ(Paint(), std::vector<Painted>{});  // BeginPaint validated
}

TEST_F(PaintTest, ValidateAndUpdateWindow) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 100, 100});
    // Drops the update region the window got when it was created, so no first paint follows.
    ValidateRect(w, nullptr);
    EXPECT_EQ(Paint(), std::vector<Painted>{});
    InvalidateRect(w, nullptr, FALSE);
    RECT top{0, 0, 100, 30};
    ValidateRect(w, &top);
    log_.seen.clear();
    EXPECT_TRUE(UpdateWindow(w));  // paints now, without the loop
    // Validating rows 0 to 29 leaves the rest of the 100, from row 30 down.
    EXPECT_EQ(painted, (std::vector<Painted>{{w, {0, 30, 100, 100}, FALSE}}));
    EXPECT_EQ(log_.Trace({WM_PAINT}), (Trace{{w, WM_PAINT, How::Sent}}));
    painted.clear();
    EXPECT_TRUE(UpdateWindow(w));  // nothing left to paint
    EXPECT_TRUE(painted.empty());
    EXPECT_FALSE(UpdateWindow(nullptr));
}

TEST_F(PaintTest, HiddenWindowsAreNotPaintedAndShowingRepaintsThemWhole) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND panel = Create(WS_CHILD, {29, 88, 211, 118}, main, 10);
    Paint();
    // Invalidating a hidden window must not lead to a paint. Showing it later gives the whole
    // client area in its own coordinates: 211 - 29 = 182 wide and 118 - 88 = 30 high.
    InvalidateRect(panel, nullptr, TRUE);
    EXPECT_EQ(Paint(), std::vector<Painted>{});
    ShowWindow(panel, SW_SHOW);
    EXPECT_EQ(Paint(), (std::vector<Painted>{{panel, {0, 0, 182, 30}, TRUE}}));
}

TEST_F(PaintTest, HidingAWindowRepaintsWhatItCovered) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    const HWND track = Create(WS_VISIBLE, {29, 28, 211, 88}, main, 9);  // under the list
    Paint();
    ShowWindow(list, SW_HIDE);
    // The track panel gets the part of the list's area it lies under, the main window the rest.
    EXPECT_EQ(Paint(), (std::vector<Painted>{{main, {29, 88, 202, 118}, TRUE},
                                             {track, {0, 0, 173, 60}, TRUE}}));
    EXPECT_EQ(Paint(), std::vector<Painted>{});
}

TEST_F(PaintTest, DefaultEraseFillsWithTheClassBrush) {
    WNDCLASSW wc{};
    // The default procedure is used directly, so the log's answer plays no part and the blue must
    // come from the class brush.
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Brushed";
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    RegisterClassW(&wc);
    const HWND w = CreateWindowExW(0, u"Brushed", u"", WS_VISIBLE, 10, 10, 20, 20, nullptr, nullptr,
                                   nullptr, nullptr);
    Pump();
    EXPECT_EQ(Pixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(29, 29), RGB(0, 0, 255));
    // The window spans 10 to 30 with the far edges excluded: 29 is its last pixel and 30 is
    // already outside.
    EXPECT_EQ(Pixel(30, 30), RGB(0, 0, 0));
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(w);
    UnregisterClassW(u"Brushed", nullptr);
    DeleteObject(wc.hbrBackground);
}

TEST_F(PaintTest, AParentsContextNeverDrawsOverItsChildrenOrTheWindowsAbove) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    const HWND scroll = Create(WS_VISIBLE | WS_BORDER, {202, 27, 211, 118}, main, 8);
    const HWND track = Create(WS_VISIBLE, {29, 28, 211, 88}, main, 9);  // under the others
    // Set before the first Pump, so that the first erase of each window already uses its own
    // colour.
    fills = {{main, CreateSolidBrush(RGB(255, 0, 0))},
             {list, CreateSolidBrush(RGB(0, 255, 0))},
             {track, CreateSolidBrush(RGB(0, 0, 255))},
             {scroll, CreateSolidBrush(RGB(255, 255, 0))}};
    Pump();
    Fill(main, RGB(1, 1, 1));
    // The list and the scroll bar together cover the whole track panel, so this fill must not show
    // at any pixel.
    Fill(track, RGB(2, 2, 2));
    struct Case {
        int x, y;
        COLORREF expected;
    };
    // The scroll window spans x 202 to 210 and y 27 to 117, and its border is one black pixel
    // wide: (202, 28) is frame and (203, 28) is its yellow inside. Right and bottom edges are
    // excluded, so (211, 28) and (29, 118) belong to the main window again.
    const Case cases[] = {
        {0, 0, RGB(1, 1, 1)},         {28, 27, RGB(1, 1, 1)},     {29, 28, RGB(0, 255, 0)},
        {201, 87, RGB(0, 255, 0)},    {201, 117, RGB(0, 255, 0)}, {202, 28, RGB(0, 0, 0)},
        {202, 27, RGB(0, 0, 0)},      {210, 117, RGB(0, 0, 0)},   {203, 28, RGB(255, 255, 0)},
        {209, 116, RGB(255, 255, 0)}, {211, 28, RGB(1, 1, 1)},    {29, 118, RGB(1, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

    // With the list gone the track panel shows, and only where no one else is.
    ShowWindow(list, SW_HIDE);
    Pump();
    EXPECT_EQ(Pixel(29, 28), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(210, 87), RGB(0, 0, 0));     // the scroll frame stays on top
    EXPECT_EQ(Pixel(100, 100), RGB(255, 0, 0));  // main repainted below the track panel
}

TEST_F(PaintTest, AContextHeldAcrossChangesFollowsTheWindows) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    HDC held = GetDC(main);  // taken before the children exist, kept to the end
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    fills = {{list, CreateSolidBrush(RGB(0, 255, 0))}};
    Pump();
    HBRUSH face = CreateSolidBrush(RGB(9, 9, 9));
    RECT all{0, 0, 240, 320};
    // The context is older than the list, yet the list's green must survive: clipping follows the
    // windows as they are when drawing, not as they were at GetDC.
    FillRect(held, &all, face);
    EXPECT_EQ(Pixel(100, 50), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(10, 10), RGB(9, 9, 9));
    ShowWindow(list, SW_HIDE);
    // No Pump comes between hiding and filling, so the context must reach the uncovered area at
    // once, without waiting for a repaint.
    FillRect(held, &all, face);
    EXPECT_EQ(Pixel(100, 50), RGB(9, 9, 9));
    DeleteObject(face);
    EXPECT_EQ(ReleaseDC(main, held), 1);
    // The context was given back on the line before, so a second release finds nothing and answers
    // 0.
    EXPECT_EQ(ReleaseDC(main, held), 0);
}

TEST_F(PaintTest, PaintContextTouchesOnlyTheUpdateRegion) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 100, 100});
    Pump();
    // Gives the window a known colour, so that pixels the paint leaves alone can be told from
    // those it changes.
    Fill(w, RGB(1, 1, 1));
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    // Replaces the fixture's answer for this test: the handler tries to fill the whole window,
    // while the update region is 10 to 20 each way. So (19, 19) changes, and (20, 20) and (9, 10)
    // keep the old colour.
    log_.answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT all{0, 0, 100, 100};
        HBRUSH brush = CreateSolidBrush(RGB(7, 7, 7));
        FillRect(hdc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    };
    Pump();
    EXPECT_EQ(Pixel(10, 10), RGB(7, 7, 7));
    EXPECT_EQ(Pixel(19, 19), RGB(7, 7, 7));
    EXPECT_EQ(Pixel(20, 20), RGB(1, 1, 1));
    EXPECT_EQ(Pixel(9, 10), RGB(1, 1, 1));
}

TEST_F(PaintTest, TheScreenContextDrawsEverywhere) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    Pump();
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, 240, 320};
    HBRUSH brush = CreateSolidBrush(RGB(3, 3, 3));
    FillRect(screen, &all, brush);
    DeleteObject(brush);
    ReleaseDC(nullptr, screen);
    // This pixel lies inside the child window, which a context of the main window could not draw
    // on; the next is the last pixel of the 240 by 320 screen.
    EXPECT_EQ(Pixel(100, 50), RGB(3, 3, 3));
    EXPECT_EQ(Pixel(239, 319), RGB(3, 3, 3));
}

}  // namespace
}  // namespace gyrola::test
