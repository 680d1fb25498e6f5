/*
 * Drives the list box control through window messages, as an application would, and checks its
 * answers, its state, the notifications it sends and the pixels it draws. A parent window owns the
 * list, records its notifications in a ParentLog and supplies the background brush. Message
 * sequences are written as tables of steps that Run plays in order, so a step builds on the state
 * the one before it left. Painting tests must force a repaint before they read the screen, except
 * where drawing at once is what they check. The scroll positions and rows rest on one geometry: a
 * list 90 pixels high with entries of 18 pixels, which shows five full rows.
 */
#include "user/listbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/device.h"
#include "support/test_device.h"
#include "win/gdi.h"
#include "win/user.h"

namespace gyrola::device {
namespace {

// The control, on a headless device.

constexpr DWORD kPlayerStyle = 0x50000183;  // child, visible, notify, sort, tab stops, no resize
// The parent sits at the screen's origin without a frame, so these are screen coordinates as well,
// and Pixel relies on that.
constexpr int kListX = 29;
constexpr int kListY = 28;
constexpr int kListWidth = 173;
// Five rows of 18 pixels. The top indexes expected below follow from this: with 10 entries the
// last page starts at 10 - 5 = 5.
constexpr int kListHeight = 90;
// Comes back in the low word of the WM_COMMAND wParam.
constexpr int kListId = 6;
constexpr COLORREF kPanel = RGB(0xC6, 0xE7, 0xDE);

// What the parent window saw of its list box.
struct ParentLog {
    std::vector<WPARAM> commands;    // WM_COMMAND wParams, in order
    std::vector<LPARAM> senders;     // their lParams
    int ctlColors = 0;               // WM_CTLCOLORLISTBOX calls
    LPARAM ctlColorSender = 0;       // the last one's lParam
    HBRUSH brush = nullptr;          // the answer to WM_CTLCOLORLISTBOX
    bool refocusOnSetFocus = false;  // answer LBN_SETFOCUS by taking the focus back
    bool destroyOnSetFocus = false;  // answer LBN_SETFOCUS by destroying the list
};

// Records what the list sends and plays the part of parents that interfere with the focus. It has
// no state of its own; all of it is in the ParentLog the window points to.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until the fixture has stored the pointer, so the messages sent during creation go
    // straight to the default handling.
    auto* log = reinterpret_cast<ParentLog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (log && msg == WM_COMMAND) {
        // Recorded before the focus is touched: SetFocus below makes the list send LBN_KILLFOCUS,
        // which enters this procedure again, and the log must show the outer notification first.
        log->commands.push_back(wParam);
        log->senders.push_back(lParam);
        if (HIWORD(wParam) == LBN_SETFOCUS && log->refocusOnSetFocus) SetFocus(hwnd);
        if (HIWORD(wParam) == LBN_SETFOCUS && log->destroyOnSetFocus) {
            DestroyWindow(reinterpret_cast<HWND>(lParam));
        }
        return 0;
    }
    if (log && msg == WM_CTLCOLORLISTBOX) {
        ++log->ctlColors;
        log->ctlColorSender = lParam;
        // Text is then drawn without a box behind it, so the brush shows between the letters.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // A null brush is answered as 0, which leaves the colour to the list.
        return reinterpret_cast<LRESULT>(log->brush);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One message to the list box and what it must leave behind.
struct Step {
    const char* what;
    UINT msg;
    WPARAM wParam;
    std::optional<std::u16string> text;  // lParam: this text, or 0 when absent
    LRESULT result;                      // the answer
    int selection;                       // LB_GETCURSEL afterwards (LB_ERR: none)
    int top;                             // LB_GETTOPINDEX afterwards
    int count;                           // LB_GETCOUNT afterwards
};

// The index -1, whose meaning depends on the message: append for LB_INSERTSTRING, clear the
// selection for LB_SETCURSEL and search from the first entry for LB_SELECTSTRING.
constexpr WPARAM kEnd = static_cast<WPARAM>(-1);

class ListBoxTest : public ::testing::Test {
  protected:
    ListBoxTest() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"List Parent";
        RegisterClassW(&wc);
        parent_ = CreateWindowExW(0, u"List Parent", u"Parent", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                  nullptr, nullptr, nullptr);
        // The window holds a plain pointer into the fixture, so it must be destroyed before log_
        // is.
        SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log_));
        brush_ = CreateSolidBrush(kPanel);
        log_.brush = brush_;
        LOGFONTW lf{};
        // A positive height asks for the height of the character cell; a negative one would ask
        // for that of the letters alone.
        lf.lfHeight = 15;
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::u16string_view face = u"System";
        // Copies the letters without a terminator, which the zeroed structure already provides.
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        font_ = CreateFontIndirectW(&lf);
    }

    ~ListBoxTest() override {
        // Goes first, as it takes the child lists along: they may still send messages that use
        // log_, and they use the font and the brush until they are gone.
        DestroyWindow(parent_);
        DeleteObject(font_);
        DeleteObject(brush_);
    }

    // A list box set up as the player sets up its own.
    HWND MakeList(DWORD style = kPlayerStyle) {
        const HWND list =
            CreateWindowExW(0, u"LISTBOX", nullptr, style, kListX, kListY, kListWidth, kListHeight,
                            parent_, reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
        EXPECT_NE(list, nullptr);
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
        // Makes 90 / 18 = 5 full rows, the number that the scrolling tests count on.
        SendMessageW(list, LB_SETITEMHEIGHT, 0, 18);
        const INT stops[] = {80};
        // One stop at 80 dialog units, which is 160 pixels with this font;
        // TabStopsSetTheMarkerColumn measures it.
        SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
        return list;
    }

    // Sends the messages in order to the same list and checks the answer as well as the selection,
    // top index and count after each one, so a side effect shows at the step that caused it.
    void Run(HWND list, const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const LPARAM lParam = s.text ? reinterpret_cast<LPARAM>(s.text->c_str()) : 0;
            EXPECT_EQ(SendMessageW(list, s.msg, s.wParam, lParam), s.result);
            EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), s.selection);
            EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), s.top);
            EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), s.count);
        }
    }

    static std::vector<std::u16string> Texts(HWND list) {
        std::vector<std::u16string> texts;
        const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            // LB_GETTEXTLEN does not count the terminator, so one more place is added below. The
            // filler characters make sure that a text which was not written cannot pass for a real
            // one.
            std::u16string text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), u'?');
            text.push_back(u'#');  // overwritten by the terminator
            EXPECT_EQ(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data())),
                      static_cast<LRESULT>(text.size() - 1));
            // The terminator must land exactly in the extra place, which shows that the length and
            // the copied text agree.
            EXPECT_EQ(text.back(), u'\0');
            text.pop_back();
            texts.push_back(text);
        }
        return texts;
    }

    // Inserts at the end instead of adding, so the entries keep their order in a sorted list too.
    // The letter is counted up from A, so the count should stay at 26 or below.
    static void Fill(HWND list, int count) {
        for (int i = 0; i < count; ++i) {
            const std::u16string text = u"Entry " + std::u16string(1, char16_t(u'A' + i));
            SendMessageW(list, LB_INSERTSTRING, kEnd, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }

    // A screen pixel at a point of the list's client area, as 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y) { return dev_.device().screen.At(kListX + x, kListY + y); }
    // A pixel is dark only when all three channels are below 0x60. The panel colour's lowest
    // channel is 0xC6, so the background does not count as ink.
    static bool Dark(std::uint32_t p) {
        return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    }
    // The leftmost column in [from, to) of the list's row `row` with a dark pixel, or -1.
    int FirstDarkColumn(int row, int from, int to) {
        // Goes column by column, so the first hit is the leftmost ink whatever its height. The row
        // is one on the screen, and equals the entry's index only while the top index is 0.
        for (int x = from; x < to; ++x) {
            for (int y = row * 18; y < row * 18 + 18; ++y) {
                if (Dark(Pixel(x, y))) return x;
            }
        }
        return -1;
    }
    // The marker's first ink in `row`, searched from column `from`, lies at `column` or just
    // after it (a glyph's side bearing).
    void ExpectMarkerAt(int row, int from, int column) {
        // The start column must lie to the right of the entry's text, or its letters would be
        // taken for the marker.
        const int first = FirstDarkColumn(row, from, kListWidth);
        EXPECT_GE(first, column) << "row " << row;
        EXPECT_LE(first, column + 3) << "row " << row;
    }
    void Repaint(HWND list) {
        InvalidateRect(list, nullptr, TRUE);
        // Paints before it returns, so the pixels can be read right after Repaint.
        UpdateWindow(list);
    }

    // The windows are destroyed in the destructor's body, before any member goes, so the device is
    // still there for them.
    test::TestDevice dev_;
    ParentLog log_;
    HWND parent_ = nullptr;
    HBRUSH brush_ = nullptr;
    HFONT font_ = nullptr;
};

TEST_F(ListBoxTest, SortedAddsPlaceWholeTextsInOrder) {
    const HWND list = MakeList();
    // The answer to an add is the index the entry got. With "Track 10" at 9, "track 10" goes to 10
    // and its equal to 11, while "TRACK 10" takes 9 and pushes them all down. Adding "Abba" at 0
    // moves the selection from 3 to 4, because it belongs to the entry and not to the index.
    Run(list, {
                  {"first", LB_ADDSTRING, 0, u"Track 10", 0, LB_ERR, 0, 1},
                  {"numbers by value", LB_ADDSTRING, 0, u"track 2", 0, LB_ERR, 0, 2},
                  {"folder marker", LB_ADDSTRING, 0, u"Live\t>", 0, LB_ERR, 0, 3},
                  {"file before its folder", LB_ADDSTRING, 0, u"Live", 0, LB_ERR, 0, 4},
                  {"longer folder", LB_ADDSTRING, 0, u"Rock Classics\t>", 2, LB_ERR, 0, 5},
                  {"tab before space", LB_ADDSTRING, 0, u"Rock\t>", 2, LB_ERR, 0, 6},
                  {"lower case", LB_ADDSTRING, 0, u"alpha", 0, LB_ERR, 0, 7},
                  {"upper before lower", LB_ADDSTRING, 0, u"ALPHA", 0, LB_ERR, 0, 8},
                  {"equal after equal", LB_ADDSTRING, 0, u"alpha", 2, LB_ERR, 0, 9},
                  {"leading zero", LB_ADDSTRING, 0, u"Track 02", 7, LB_ERR, 0, 10},
                  {"after the last entry", LB_ADDSTRING, 0, u"track 10", 10, LB_ERR, 0, 11},
                  {"equal to the last", LB_ADDSTRING, 0, u"track 10", 11, LB_ERR, 0, 12},
                  {"just before the last", LB_ADDSTRING, 0, u"TRACK 10", 9, LB_ERR, 0, 13},
                  {"select", LB_SETCURSEL, 3, std::nullopt, 3, 3, 0, 13},
                  {"selection follows its entry", LB_ADDSTRING, 0, u"Abba", 0, 4, 0, 14},
                  {"insert is never sorted", LB_INSERTSTRING, kEnd, u"Aardvark", 14, 4, 0, 15},
              });
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{
                               u"Abba", u"ALPHA", u"alpha", u"alpha", u"Live", u"Live\t>",
                               u"Rock\t>", u"Rock Classics\t>", u"Track 02", u"track 2",
                               u"TRACK 10", u"Track 10", u"track 10", u"track 10", u"Aardvark"}));
}

TEST_F(ListBoxTest, UnsortedListAppendsInsertsAndDeletes) {
    // Without LBS_SORT, LB_ADDSTRING appends.
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    // A delete answers with the number of entries left. Zulu is selected at 1, moves to 2 when
    // Kilo goes in before it and back to 1 when Mike is deleted; deleting Zulu itself leaves no
    // selection. An insert may go at the count but not past it, and of the negative indexes only
    // -1 is accepted.
    Run(list, {
                  {"append", LB_ADDSTRING, 0, u"Zulu", 0, LB_ERR, 0, 1},
                  {"append again", LB_ADDSTRING, 0, u"Alpha", 1, LB_ERR, 0, 2},
                  {"insert first", LB_INSERTSTRING, 0, u"Mike", 0, LB_ERR, 0, 3},
                  {"insert at count", LB_INSERTSTRING, 3, u"Echo", 3, LB_ERR, 0, 4},
                  {"insert past count", LB_INSERTSTRING, 5, u"X", LB_ERR, LB_ERR, 0, 4},
                  {"insert below -1", LB_INSERTSTRING, static_cast<WPARAM>(-2), u"X", LB_ERR,
                   LB_ERR, 0, 4},
                  {"select Zulu", LB_SETCURSEL, 1, std::nullopt, 1, 1, 0, 4},
                  {"insert above selection", LB_INSERTSTRING, 1, u"Kilo", 1, 2, 0, 5},
                  {"delete above selection", LB_DELETESTRING, 0, std::nullopt, 4, 1, 0, 4},
                  {"delete below selection", LB_DELETESTRING, 3, std::nullopt, 3, 1, 0, 3},
                  {"delete the selection", LB_DELETESTRING, 1, std::nullopt, 2, LB_ERR, 0, 2},
                  {"delete out of range", LB_DELETESTRING, 2, std::nullopt, LB_ERR, LB_ERR, 0, 2},
              });
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"Kilo", u"Alpha"}));
    Run(list, {{"reset", LB_RESETCONTENT, 0, std::nullopt, LB_OKAY, LB_ERR, 0, 0}});
}

TEST_F(ListBoxTest, SelectionScrollsIntoViewAndTopIndexIsClamped) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    Fill(list, 10);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
    // A selection below the view becomes the last full row: entry 7 gives top 7 - 4 = 3. Clearing
    // answers LB_ERR although it works, and a bad index gives the same answer but keeps the
    // selection. Deleting entry 0 moves the top from 5 to 4, so the same entries stay in view;
    // with 8 entries left the last page starts at 3, so the top is pulled back there.
    Run(list, {
                  {"in view", LB_SETCURSEL, 4, std::nullopt, 4, 4, 0, 10},
                  {"below: last full row", LB_SETCURSEL, 7, std::nullopt, 7, 7, 3, 10},
                  {"back to the first", LB_SETCURSEL, 0, std::nullopt, 0, 0, 0, 10},
                  {"the last", LB_SETCURSEL, 9, std::nullopt, 9, 9, 5, 10},
                  {"above: becomes the top", LB_SETCURSEL, 4, std::nullopt, 4, 4, 4, 10},
                  {"clear", LB_SETCURSEL, kEnd, std::nullopt, LB_ERR, LB_ERR, 4, 10},
                  {"out of range", LB_SETCURSEL, 10, std::nullopt, LB_ERR, LB_ERR, 4, 10},
                  {"reselect", LB_SETCURSEL, 6, std::nullopt, 6, 6, 4, 10},
                  {"out of range keeps it", LB_SETCURSEL, 12, std::nullopt, LB_ERR, 6, 4, 10},
                  {"set top", LB_SETTOPINDEX, 2, std::nullopt, LB_OKAY, 6, 2, 10},
                  {"top past the last page", LB_SETTOPINDEX, 8, std::nullopt, LB_OKAY, 6, 5, 10},
                  {"top out of range", LB_SETTOPINDEX, 10, std::nullopt, LB_ERR, 6, 5, 10},
                  {"delete above the top", LB_DELETESTRING, 0, std::nullopt, 9, 5, 4, 9},
                  {"delete at the end", LB_DELETESTRING, 8, std::nullopt, 8, 5, 3, 8},
              });
    RECT rect{};
    EXPECT_EQ(SendMessageW(list, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&rect)), LB_OKAY);
    EXPECT_EQ(rect.left, 0);
    // Entry 4 with top index 3 is the second row in view, so it spans the pixels 18 to 36.
    EXPECT_EQ(rect.top, 18);
    EXPECT_EQ(rect.right, kListWidth);
    EXPECT_EQ(rect.bottom, 36);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMRECT, 8, reinterpret_cast<LPARAM>(&rect)), LB_ERR);
}

TEST_F(ListBoxTest, SelectStringSearchesAfterTheStartAndWraps) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    Run(list, {{"empty list", LB_SELECTSTRING, 0, u"a", LB_ERR, LB_ERR, 0, 0}});
    for (const char16_t* text :
         {u"Explore\t>", u"Rock\t>", u"Rock Classics\t>", u"Settings\t>", u"Quit", u"Playing\t>"}) {
        SendMessageW(list, LB_INSERTSTRING, kEnd, reinterpret_cast<LPARAM>(text));
    }
    // The search begins after the given index, wraps round and tries the start itself last: "Rock"
    // from 2 passes 3, 4, 5 and 0 before it hits 1. A start beyond the list counts as -1.
    // Selecting entry 5 scrolls the top to 1, where it stays, because the later hits are already
    // in view.
    Run(list, {
                  {"wraps to the start", LB_SELECTSTRING, 0, u"explore", 0, 0, 0, 6},
                  {"no match keeps it", LB_SELECTSTRING, 0, u"Zzz", LB_ERR, 0, 0, 6},
                  {"after the start", LB_SELECTSTRING, 1, u"ROCK", 2, 2, 0, 6},
                  {"-1 from the first", LB_SELECTSTRING, kEnd, u"rock", 1, 1, 0, 6},
                  {"start 2 wraps", LB_SELECTSTRING, 2, u"Rock", 1, 1, 0, 6},
                  {"start itself last", LB_SELECTSTRING, 5, u"Playing", 5, 5, 1, 6},
                  {"start beyond the list", LB_SELECTSTRING, 99, u"Q", 4, 4, 1, 6},
                  {"whole text with marker", LB_SELECTSTRING, 0, u"Settings\t>", 3, 3, 1, 6},
                  {"longer than any entry", LB_SELECTSTRING, 0, u"Quit now", LB_ERR, 3, 1, 6},
                  {"find does not select", LB_FINDSTRING, 0, u"quit", 4, 3, 1, 6},
                  {"find with no match", LB_FINDSTRING, kEnd, u"x", LB_ERR, 3, 1, 6},
              });
}

TEST_F(ListBoxTest, ItemDataTextsAndRefusals) {
    const HWND list = MakeList();
    const std::u16string longText(10000, u'w');
    // Such a long text must be stored whole; Texts below reads it back in full.
    ASSERT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longText.c_str())), 0);
    ASSERT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Album\t>")), 0);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"Album\t>", longText}));

    // Both halves are set, so data cut down to 16 bits would not pass.
    const LPARAM data = (7 << 16) | 1;
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 0, data), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), data);
    // Data travels with its entry when another is added before it.
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A"));
    // "A" sorts to the front and moves the album from 0 to 1.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), data);

    WCHAR buffer[8] = {};
    RECT rect{};
    struct Refusal {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The list holds three entries, so 3 is the first index that is out of range. For the item
    // height, 0 and 256 lie just outside the accepted values.
    for (const Refusal& r : {
             Refusal{"data of a bad index", LB_GETITEMDATA, 3, 0},
             Refusal{"set data of a bad index", LB_SETITEMDATA, 3, 1},
             Refusal{"set data of -1", LB_SETITEMDATA, kEnd, 1},
             Refusal{"text of a bad index", LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)},
             Refusal{"text into no buffer", LB_GETTEXT, 0, 0},
             Refusal{"length of a bad index", LB_GETTEXTLEN, kEnd, 0},
             Refusal{"add no text", LB_ADDSTRING, 0, 0},
             Refusal{"insert no text", LB_INSERTSTRING, 0, 0},
             Refusal{"rect of a bad index", LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rect)},
             Refusal{"rect into nothing", LB_GETITEMRECT, 0, 0},
             Refusal{"item height 0", LB_SETITEMHEIGHT, 0, 0},
             Refusal{"item height 256", LB_SETITEMHEIGHT, 0, 256},
         }) {
        EXPECT_EQ(SendMessageW(list, r.msg, r.wParam, r.lParam), LB_ERR) << r.what;
    }
    // A refused message must leave the list as it was.
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
}

TEST_F(ListBoxTest, RefusesEntriesPastThePlatformLimit) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    // Keeps the list from painting during the thousands of additions.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 32767; ++i) {
        // An assertion is used so that the first wrong answer ends the test instead of being
        // reported again and again.
        ASSERT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x")), i);
    }
    // A full list has its own answer, LB_ERRSPACE, which callers can tell from the LB_ERR for a
    // bad argument.
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x")), LB_ERRSPACE);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"x")), LB_ERRSPACE);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 32767);
}

TEST_F(ListBoxTest, PaintsTheParentsBrushAndTheSelectionInverted) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    Fill(list, 3);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Repaint(list);
    EXPECT_GT(log_.ctlColors, 0);
    EXPECT_EQ(log_.ctlColorSender, reinterpret_cast<LPARAM>(list));
    // The same colour as kPanel, but screen pixels keep red in the high byte, while a COLORREF
    // keeps it in the low one.
    const std::uint32_t panel = 0xC6E7DE;
    EXPECT_EQ(Pixel(kListWidth - 2, 9), panel);    // right of an unselected row's text
    EXPECT_EQ(Pixel(kListWidth - 2, 18 + 9), 0u);  // the selected row: black
    // Row 4 is empty, as the three entries fill the rows 0 to 2.
    EXPECT_EQ(Pixel(10, 4 * 18 + 9), panel);       // below the entries
    EXPECT_EQ(Pixel(kListWidth - 1, kListHeight - 1), panel);
    EXPECT_NE(FirstDarkColumn(0, 0, 60), -1);  // black text on the panel colour
    bool whiteText = false;
    for (int x = 0; x < 60; ++x) {
        // Only the selected row, the pixels 18 to 35, is searched for white.
        for (int y = 18; y < 36; ++y) whiteText = whiteText || Pixel(x, y) == 0xFFFFFF;
    }
    EXPECT_TRUE(whiteText);

    // Moving the selection draws both rows at once.
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    // No repaint comes before these reads, so LB_SETCURSEL must have drawn the old and the new row
    // itself.
    EXPECT_EQ(Pixel(kListWidth - 2, 18 + 9), panel);
    EXPECT_EQ(Pixel(kListWidth - 2, 36 + 9), 0u);

    // A parent that leaves the colour to the list gets white.
    log_.brush = nullptr;
    // Only the log's copy of the handle was cleared; brush_ still holds the brush for the
    // destructor to delete.
    Repaint(list);
    EXPECT_EQ(Pixel(kListWidth - 2, 9), 0xFFFFFFu);
}

TEST_F(ListBoxTest, TabStopsSetTheMarkerColumn) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    SendMessageW(list, LB_INSERTSTRING, kEnd, reinterpret_cast<LPARAM>(u"Explore\t>"));
    SendMessageW(list, LB_INSERTSTRING, kEnd, reinterpret_cast<LPARAM>(u"A\t>"));
    Repaint(list);
    // 80 dialog units: the marker starts at 160 pixels (its first ink a pixel or two further
    // in), and nothing is drawn between the end of the text and there.
    ExpectMarkerAt(0, 90, 160);
    // The same column as for the longer text above: the marker's place depends on the stop, not on
    // the length of the name.
    ExpectMarkerAt(1, 20, 160);

    // No stops given: every 32 dialog units, so "A" is followed by a marker at 64 pixels.
    EXPECT_EQ(SendMessageW(list, LB_SETTABSTOPS, 0, 0), TRUE);
    Repaint(list);
    // 32 units at 2 pixels each. "A" ends before that, so the first default stop applies.
    ExpectMarkerAt(1, 20, 64);
    // Several stops: the first one right of the text.
    const INT stops[] = {20, 40};
    EXPECT_EQ(SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), TRUE);
    Repaint(list);
    // The first stop, 20 units, is 40 pixels and already lies to the right of "A", so the second
    // one is not used.
    ExpectMarkerAt(1, 20, 40);
    // A count of 1 without an array is refused.
    EXPECT_EQ(SendMessageW(list, LB_SETTABSTOPS, 1, 0), FALSE);
}

TEST_F(ListBoxTest, RedrawOffSuppressesPaintingUntilTheCallerInvalidates) {
    const HWND list = MakeList();
    Repaint(list);
    const int before = log_.ctlColors;
    const std::uint32_t empty = Pixel(kListWidth - 2, 9);

    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Explore\t>"));
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    // Even an explicit repaint must not reach the parent or the screen while redrawing is off.
    Repaint(list);
    EXPECT_EQ(log_.ctlColors, before);
    EXPECT_EQ(Pixel(kListWidth - 2, 9), empty);

    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(list);
    // Turning redrawing on does not invalidate anything by itself, so UpdateWindow finds nothing
    // to paint.
    EXPECT_EQ(log_.ctlColors, before);
    Repaint(list);
    EXPECT_GT(log_.ctlColors, before);
    // Both changes made while redrawing was off now show: the entry is there and its row is black.
    EXPECT_EQ(Pixel(kListWidth - 2, 9), 0u);
}

TEST_F(ListBoxTest, TapSelectsTheRowAndTellsTheParent) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    Fill(list, 8);
    SendMessageW(list, LB_SETTOPINDEX, 2, 0);
    log_.refocusOnSetFocus = true;  // as the player does

    // The height 58 is in row 3, and with top index 2 that is entry 5.
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 18 * 3 + 4));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(GetFocus(), parent_);
    const WPARAM setFocus = MAKEWPARAM(kListId, LBN_SETFOCUS);
    const WPARAM killFocus = MAKEWPARAM(kListId, LBN_KILLFOCUS);
    const WPARAM selChange = MAKEWPARAM(kListId, LBN_SELCHANGE);
    // The list takes the focus first, the parent takes it back while being told, and only then is
    // the new selection announced. The list must therefore finish the tap although it has lost the
    // focus in between.
    EXPECT_EQ(log_.commands, (std::vector<WPARAM>{setFocus, killFocus, selChange}));
    EXPECT_EQ(log_.senders, (std::vector<LPARAM>(3, reinterpret_cast<LPARAM>(list))));

    // The same row again: the focus is taken again, the selection does not change.
    log_.commands.clear();
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 18 * 3 + 4));
    EXPECT_EQ(log_.commands, (std::vector<WPARAM>{setFocus, killFocus}));

    // Without LBS_NOTIFY only the focus is told.
    const HWND quiet = MakeList(WS_CHILD | WS_VISIBLE);
    Fill(quiet, 2);
    log_.commands.clear();
    SendMessageW(quiet, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 18 + 4));
    // The selection moves all the same; only the message about it is left out.
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(log_.commands, (std::vector<WPARAM>{setFocus, killFocus}));
    // Below the last entry nothing is selected.
    SendMessageW(quiet, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 18 * 4 + 4));
    // The height 76 is in row 4 and the list has two entries, so the earlier selection stays.
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionWithinTheList) {
    const HWND list = MakeList(kPlayerStyle & ~LBS_SORT);
    Fill(list, 7);
    // With nothing selected, Down picks the first entry. At either end a key changes nothing, and
    // a move out of view scrolls by as much as is needed: entry 6 brings the top from 1 to 2.
    Run(list, {
                  {"down with none", WM_KEYDOWN, VK_DOWN, std::nullopt, 0, 0, 0, 7},
                  {"up at the first", WM_KEYDOWN, VK_UP, std::nullopt, 0, 0, 0, 7},
                  {"to the last", LB_SETCURSEL, 5, std::nullopt, 5, 5, 1, 7},
                  {"down scrolls", WM_KEYDOWN, VK_DOWN, std::nullopt, 0, 6, 2, 7},
                  {"down at the last", WM_KEYDOWN, VK_DOWN, std::nullopt, 0, 6, 2, 7},
                  {"up", WM_KEYDOWN, VK_UP, std::nullopt, 0, 5, 2, 7},
              });
    const WPARAM selChange = MAKEWPARAM(kListId, LBN_SELCHANGE);
    // Three of the five keys moved the selection. LB_SETCURSEL moved it too, but a change made by
    // the program is not announced.
    EXPECT_EQ(log_.commands, (std::vector<WPARAM>{selChange, selChange, selChange}));
}

TEST_F(ListBoxTest, SurvivesAParentThatDestroysItOnFocus) {
    const HWND list = MakeList();
    Fill(list, 3);
    log_.destroyOnSetFocus = true;
    // The list is destroyed while it is still handling this message, so after the notification it
    // must not use its own state without checking that it still exists.
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 4));
    EXPECT_FALSE(IsWindow(list));
}

TEST_F(ListBoxTest, UserDataIsTheApplicationsOwn) {
    const HWND list = MakeList();
    Fill(list, 3);
    // Zero at the start, so the control has to keep its own state somewhere other than in the user
    // data.
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_USERDATA), 0);
    EXPECT_EQ(SetWindowLongPtrW(list, GWLP_USERDATA, 0x5EED), 0);
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_USERDATA), 0x5EED);
    // Run after the value was overwritten, to show that the list does not depend on it. "Entry 0"
    // sorts before the three filled entries.
    Run(list, {
                  {"add", LB_ADDSTRING, 0, u"Entry 0", 0, LB_ERR, 0, 4},
                  {"select", LB_SETCURSEL, 2, std::nullopt, 2, 2, 0, 4},
              });
    EXPECT_EQ(Texts(list)[3], u"Entry C");
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_USERDATA), 0x5EED);
    EXPECT_TRUE(DestroyWindow(list));
}

TEST_F(ListBoxTest, UnhandledListMessagesAreTracedOncePassedOn) {
    const char* saved = std::getenv("GYROLA_TRACE");
    // Copies the text, since the pointer from getenv may no longer be valid once setenv has run.
    const std::optional<std::string> previous =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    // Made before tracing is turned on, so that setting up the list cannot add lines to the
    // captured output.
    const HWND list = MakeList();
    Fill(list, 2);
    setenv("GYROLA_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    // LB_SETSEL twice, the range's last number, a handled message and the neighbours outside.
    for (const UINT msg : {0x0185u, 0x0185u, 0x01FFu, LB_GETCOUNT, 0x017Fu, 0x0200u}) {
        // Messages that are passed on are answered 0 by the default handling; the count is the
        // list's own answer.
        const LRESULT expected = msg == LB_GETCOUNT ? 2 : 0;
        EXPECT_EQ(SendMessageW(list, msg, 0, 0), expected) << msg;
    }
    // The comparison is exact: 0x0185 was sent twice but appears once, and neither the handled
    // message nor the numbers on either side of the range leave a line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gyrola: trace: LISTBOX does not handle message 0x0185; passed to DefWindowProcW\n"
              "gyrola: trace: LISTBOX does not handle message 0x01FF; passed to DefWindowProcW\n");
    unsetenv("GYROLA_TRACE");
    testing::internal::CaptureStderr();
    // A number not sent before, so the silence comes from the missing variable and not from the
    // rule that a message is traced once.
    EXPECT_EQ(SendMessageW(list, 0x0190, 0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // If the variable was not set at the start, it is already gone again and nothing has to be
    // restored.
    if (previous) setenv("GYROLA_TRACE", previous->c_str(), 1);
}

}  // namespace
}  // namespace gyrola::device
