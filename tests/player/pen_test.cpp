// The pen on the player face: pressed buttons, the thumb following a stroke, and the steps of
// the list, the volume and the seek position.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "face_reference.h"
#include "player_device.h"
#include "shell/pen.h"
#include "shell/view_steps.h"
#include "skin/layout.h"
#include "skin/wheel.h"
#include "support/face_points.h"

namespace gyrola::test {
namespace {

// Drives a running player with made-up pen strokes and checks what they leave in g_app, in the
// list box and on the screen. A stroke is a series of PenEvent values that Play sends one by one,
// emptying the message queue after each; one test queues everything up front instead, because
// there the order of waiting messages matters. Tests write the view or value they need into g_app
// before the stroke, and the player's handlers read and change that same global. Picture checks
// compare the device's screen with a face built by ExpectedFace.
struct PenEvent {
    UINT message;
    POINT point;
};

PenEvent Down(POINT p) {
    return {WM_LBUTTONDOWN, p};
}
PenEvent Move(POINT p) {
    return {WM_MOUSEMOVE, p};
}
PenEvent Up(POINT p) {
    return {WM_LBUTTONUP, p};
}

// PlayerDevice::Pen queues the event and pumps until idle, so whatever one event causes, including
// messages it posts, is finished before the next is sent. No move ever waits behind another here.
void Play(PlayerDevice& player, const std::vector<PenEvent>& events) {
    for (const PenEvent& event : events) player.Pen(event.message, event.point.x, event.point.y);
}

// Looked up through g_app.hwndMain at each call, so it needs a player that has started.
HWND List() {
    return GetDlgItem(g_app.hwndMain, IDC_LIST);
}

// A selection of -1 clears the selection, which is how LB_SETCURSEL treats that value. The old
// items go first, so the cases of one test can share a player.
void FillList(int count, int selection) {
    HWND list = List();
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        WCHAR text[16];
        StringCchPrintfW(text, 16, u"Item %d", i);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

// LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected, so the same -1 serves as "no
// selection" here and in FillList.
int Selection() {
    return static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0));
}

// Each test gets its own fixture object and so a freshly booted player. PlayerDevice resets g_app
// when it is made and when it goes, so fields a test overwrites do not reach the next one.
class PenTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(player.Start()); }
    PlayerDevice player;
};

TEST_F(PenTest, ListStepsEveryTenDegrees) {
    struct Case {
        const char* what;
        int count;
        int selection;
        std::vector<PenEvent> events;
        int want;
    };
    // The first case traced: 35 is 5 degrees from 30, no step; 41 is 11 away, one step, and
    // counting restarts there; 50 is only 9 further; 52 is 11 from 41, the second step. Comparing
    // neighbouring moves would find no step, as none is ten degrees long. The last two cases both
    // turn clockwise by less than ten degrees, 2 and 6, yet only the one crossing 180 steps.
    const Case cases[] = {
        {"each step counts from where the last one registered",
         10,
         0,
         {Down(RingPoint(30)), Move(RingPoint(35)), Move(RingPoint(41)), Move(RingPoint(50)),
          Move(RingPoint(52)), Up(RingPoint(52))},
         2},
        {"counterclockwise",
         10,
         5,
         {Down(RingPoint(100)), Move(RingPoint(89)), Up(RingPoint(89))},
         4},
        {"clockwise on the last item changes nothing",
         10,
         9,
         {Down(RingPoint(30)), Move(RingPoint(45)), Up(RingPoint(45))},
         9},
        {"counterclockwise on the first item changes nothing",
         10,
         0,
         {Down(RingPoint(45)), Move(RingPoint(30)), Up(RingPoint(30))},
         0},
        {"with no selection either direction selects the first item",
         10,
         -1,
         {Down(RingPoint(45)), Move(RingPoint(30)), Up(RingPoint(30))},
         0},
        {"an empty list stays without selection",
         0,
         -1,
         {Down(RingPoint(30)), Move(RingPoint(45)), Up(RingPoint(45))},
         -1},
        {"a small crossing left of the centre registers",
         10,
         3,
         {Down(RingPoint(179)), Move(RingPoint(181)), Up(RingPoint(181))},
         4},
        {"a small crossing right of the centre does not",
         10,
         3,
         {Down(RingPoint(357)), Move(RingPoint(363)), Up(RingPoint(363))},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillList(c.count, c.selection);
        Play(player, c.events);
        EXPECT_EQ(Selection(), c.want);
        // Each case ends with a pen-up, so a drag still marked here would carry over into the next
        // case.
        EXPECT_FALSE(g_app.wheelDragged);
    }
}

TEST_F(PenTest, DrainAfterAListStepKeepsPenUps) {
    FillList(10, 0);
    POINT tap = RingPoint(200);
    // Everything is queued before the first move is handled: its list step drains the moves
    // (and the tap's pen-down) but neither pen-up.
    for (PenEvent event : {Down(RingPoint(30)), Move(RingPoint(45)), Move(RingPoint(60)),
                           Move(RingPoint(75)), Up(RingPoint(75)), Down(tap), Up(tap)}) {
        PlayerDevice::QueuePen(event.message, event.point.x, event.point.y);
    }
    // Played one by one, the moves to 45, 60 and 75 would each lie 15 degrees past the last step
    // and select item 3. Handled from a full queue, only the first one steps, hence item 1.
    player.Pump();

    EXPECT_EQ(Selection(), 1);
    EXPECT_FALSE(g_app.wheelDragged);       // the stroke's pen-up arrived
    EXPECT_EQ(g_app.anchorPoint.x, tap.x);  // and so did the tap's
    EXPECT_EQ(g_app.anchorPoint.y, tap.y);
}

TEST_F(PenTest, ThumbFollowsTheStrokeAtItsGrabDistance) {
    g_app.viewState = VIEW_ABOUT;
    // The stroke stops short of its pen-up so that the state in the middle of a drag can be
    // checked; the pen lifts separately below.
    Play(player, {Down(RingPoint(0)), Move(RingPoint(90))});
    EXPECT_EQ(g_app.thumbAngle, 90);
    EXPECT_EQ(g_app.thumbX, 99);
    EXPECT_EQ(g_app.thumbY, 257);
    EXPECT_TRUE(g_app.wheelDragged);
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
    player.Pen(WM_LBUTTONUP, RingPoint(90).x, RingPoint(90).y);
    EXPECT_FALSE(g_app.wheelDragged);

    // Grabbing at 350 with the thumb at 0 and dragging to 10 turns the thumb past 0.
    MoveThumb(g_app.hwndMain, 0, 0, 0);
    // Puts the angle back from the 90 left by the first stroke, so the next result is simply the
    // drag angle minus the grab angle.
    g_app.thumbAngle = 0;
    POINT grab = RingPoint(350);
    POINT drag = RingPoint(10);
    Play(player, {Down(grab), Move(drag)});
    EXPECT_EQ(g_app.grabOffset, WheelAngle(grab.x, grab.y));
    // The angles are taken from the points themselves, since whole pixels need not lie at exactly
    // 350 and 10 degrees. The result is near 10 - 350 = -340 and is kept negative, not wrapped
    // round to 20.
    EXPECT_EQ(g_app.thumbAngle, WheelAngle(drag.x, drag.y) - WheelAngle(grab.x, grab.y));
    EXPECT_LT(g_app.thumbAngle, 0);
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
}

TEST_F(PenTest, CornerButtonsShowPressedUntilThePenLifts) {
    struct Case {
        const FaceButton& button;
        // The value right after the pen-down: BACK and FORWARD start counting at 1, the other two
        // stay at 0, although tickTimer is set for all four.
        int holdTicks;
    };
    const Case cases[] = {
        {MENU_BUTTON, 0},
        {BACK_BUTTON, 1},
        {PLAY_PAUSE_BUTTON, 0},
        {FORWARD_BUTTON, 1},
    };
    for (const Case& c : cases) {
        std::u16string name = c.button.pressed;
        // Narrows the UTF-16 name one unit at a time for the trace, which is right only while
        // picture names are plain ASCII.
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        POINT down = RectMiddle(c.button.area);
        player.Pen(WM_LBUTTONDOWN, down.x, down.y);
        EXPECT_EQ(g_app.holdTicks, c.holdTicks);
        EXPECT_NE(g_app.tickTimer, 0u);
        EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace(name, c.button.at)), "");

        player.Pen(WM_LBUTTONUP, down.x, down.y);
        EXPECT_EQ(g_app.holdTicks, 0);
        EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
    }
}

// Both strokes start on MENU and differ only in where the pen lifts. The centre stroke comes last
// because it leaves the pressed picture on the screen, which would spoil a later comparison with
// the plain face.
TEST_F(PenTest, PenUpDecidesAndTheCentreButtonDoesNotRepaint) {
    g_app.viewState = VIEW_ABOUT;  // where the centre button does nothing else
    const POINT menu = RectMiddle(MENU_BUTTON.area);
    const POINT forward = RectMiddle(FORWARD_BUTTON.area);
    // Down on MENU, up on FORWARD: the face is repainted, the pressed MENU goes.
    Play(player, {Down(menu), Up(forward)});
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
    EXPECT_EQ(g_app.anchorPoint.x, forward.x);

    // Down on MENU, up on the centre button: no repaint, so the pressed MENU stays.
    Play(player, {Down(menu), Up(WHEEL_CENTRE)});
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace(MENU_BUTTON.pressed, MENU_BUTTON.at)),
              "");
}

TEST_F(PenTest, SlideFromAButtonOntoTheRingFiresNothing) {
    g_app.viewState = VIEW_ABOUT;
    const POINT menu = RectMiddle(MENU_BUTTON.area);
    POINT ring = RingPoint(135);
    Play(player, {Down(menu), Move(ring)});
    EXPECT_TRUE(g_app.wheelDragged);
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()),
              "");  // the thumb's move took the pressed picture away

    // With wheelDragged set, the pen-up leaves anchorPoint at the pen-down on MENU. Without a
    // drag, a pen-up elsewhere moves it there, as PenUpDecidesAndTheCentreButtonDoesNotRepaint
    // checks with FORWARD.
    player.Pen(WM_LBUTTONUP, ring.x, ring.y);
    EXPECT_FALSE(g_app.wheelDragged);
    EXPECT_EQ(g_app.anchorPoint.x, menu.x);  // the end of a drag is no click
    EXPECT_EQ(g_app.anchorPoint.y, menu.y);
}

TEST_F(PenTest, ButtonAreasAndPointsOffTheRingDoNotTurnTheWheel) {
    g_app.viewState = VIEW_ABOUT;
    const POINT offTheWheel = {WHEEL_AREA.right + 17, 200};
    for (POINT p : {WHEEL_CENTRE, RectMiddle(BACK_BUTTON.area), RectMiddle(PLAY_PAUSE_BUTTON.area),
                    offTheWheel}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        // The pen goes down on the ring itself, so only the place it moves to can keep the wheel
        // still.
        Play(player, {Down(RingPoint(0)), Move(p)});
        EXPECT_FALSE(g_app.wheelDragged);
        EXPECT_EQ(g_app.thumbAngle, 0);
        // Shows that the move did arrive; otherwise an unturned wheel could just mean a lost
        // event.
        EXPECT_EQ(g_app.movePoint.x, p.x);
        Play(player, {Up(p)});
    }
}

TEST_F(PenTest, VolumeStepsByTwoWithinItsRange) {
    struct Case {
        const char* what;
        int volume;
        std::vector<double> moves;  // after a pen-down at 30 degrees
        std::vector<int> want;      // the volume after each move
    };
    // Three degrees are enough for a step of 2, one degree is not. For the stored 150 the wanted
    // 100 tells the order: cutting it to 100 first and then stepping down would give 98, while 150
    // - 2 = 148 is cut to 100.
    const Case cases[] = {
        {"five clockwise steps", 50, {33, 36, 39, 42, 45}, {52, 54, 56, 58, 60}},
        {"below the threshold", 50, {30.5, 31}, {50, 50}},
        {"counterclockwise", 50, {27, 24}, {48, 46}},
        {"full stays full", 100, {33}, {100}},
        {"silent stays silent", 0, {27}, {0}},
        {"out of range from the store", 150, {27}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_app.viewState = VIEW_VOLUME;
        g_app.volume = c.volume;
        player.Pen(WM_LBUTTONDOWN, RingPoint(30).x, RingPoint(30).y);
        // Checked after each move, so a missed step cannot be hidden by a later double one. Both
        // lists of a case must have the same length, as one index serves them.
        for (size_t i = 0; i < c.moves.size(); ++i) {
            player.Pen(WM_MOUSEMOVE, RingPoint(c.moves[i]).x, RingPoint(c.moves[i]).y);
            EXPECT_EQ(g_app.volume, c.want[i]) << "after move " << i;
        }
        player.Pen(WM_LBUTTONUP, RingPoint(c.moves.back()).x, RingPoint(c.moves.back()).y);
        EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
    }
}

TEST(VolumeRedrawTest, OnlyChangesReachingAMultipleOfTenRedraw) {
    struct Case {
        int from, to;
        bool want;
    };
    // A multiple of ten counts when it is the new value or lies between the two, but not when it
    // is the old value: 52 to 50 and 49 to 51 redraw, 50 to 52 does not. The pair -1 and 1 matters
    // because integer division gives 0 for both, so comparing tens would miss the crossing of 0.
    const Case cases[] = {
        {58, 60, true},  {50, 52, false}, {52, 50, true},  {49, 51, true},  {51, 49, true},
        {40, 38, false}, {38, 40, true},  {101, 99, true}, {-1, 1, true},   {150, 100, true},
        {-3, 0, true},   {43, 48, false}, {43, 53, true},  {96, 98, false}, {1, 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReachesMultipleOfTen(c.from, c.to), c.want) << c.from << " to " << c.to;
    }
}

TEST_F(PenTest, NowPlayingFirstMoveOnlySwitchesToTheVolumeView) {
    g_app.viewState = VIEW_NOW_PLAYING;
    g_app.volume = 50;
    POINT down = RingPoint(30);
    Play(player, {Down(down), Move(RingPoint(33))});
    EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
    EXPECT_EQ(g_app.volume, 50);
    EXPECT_EQ(g_app.anchorPoint.x, down.x);  // no step was taken

    // The anchor is still at 30, so this move lies 6 degrees from it, twice the 3 that suffice
    // elsewhere, and still makes a single step of 2.
    Play(player, {Move(RingPoint(36))});
    EXPECT_EQ(g_app.volume, 52);
}

TEST_F(PenTest, SeekStepsByFourSecondsAndAppliesAtTheNextTap) {
    g_app.viewState = VIEW_SEEK;
    // Ten is no multiple of four, so the third step would land on 12 and has to be cut to the
    // track's length.
    g_app.trackLengthSec = 10;
    g_app.positionSec = 3;
    Play(player, {Down(RingPoint(30)), Move(RingPoint(33))});
    // The first step re-reads the position from the stream (none is open: 0).
    EXPECT_TRUE(g_app.seekPending);
    // Counted from the stream's 0, not from the 3 set above, which would have given 7.
    EXPECT_EQ(g_app.positionSec, 4);
    Play(player, {Move(RingPoint(36))});
    EXPECT_EQ(g_app.positionSec, 8);
    Play(player, {Move(RingPoint(39))});
    EXPECT_EQ(g_app.positionSec, 10);  // not beyond the end
    Play(player, {Move(RingPoint(42))});
    EXPECT_EQ(g_app.positionSec, 10);

    // The end of the stroke applies nothing; a tap does.
    Play(player, {Up(RingPoint(42))});
    EXPECT_TRUE(g_app.seekPending);
    player.Tap(RingPoint(200).x, RingPoint(200).y);
    EXPECT_FALSE(g_app.seekPending);
    // The tap turns the 10 seconds chosen into milliseconds.
    EXPECT_EQ(g_app.resumeMs, 10000);

    g_app.positionSec = 0;
    // Marks a seek as already under way, so the step starts from the positionSec set here; 0 - 4
    // is then held at 0.
    g_app.seekPending = true;
    Play(player, {Down(RingPoint(30)), Move(RingPoint(27)), Up(RingPoint(27))});
    EXPECT_EQ(g_app.positionSec, 0);  // not before the start
}

TEST_F(PenTest, WhileTheDisplayIsOffOnlyThePenUpCounts) {
    g_app.displayOff = true;
    FillList(10, 0);
    // Lets the refilled list finish painting before the screen is copied, or its late repaint
    // would look like an effect of the stroke.
    player.Pump();
    POINT anchor = g_app.anchorPoint;
    std::vector<std::uint32_t> screen = player.device().screen.pixels;
    // With the display on, these 30 degrees would be enough to step the list, so the unchanged
    // selection is a real check.
    Play(player, {Down(RingPoint(30)), Move(RingPoint(60)), Up(RingPoint(60))});
    EXPECT_EQ(g_app.thumbAngle, 0);
    EXPECT_FALSE(g_app.wheelDragged);
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(g_app.anchorPoint.x, anchor.x);
    EXPECT_EQ(player.device().screen.pixels, screen);
}

}  // namespace
}  // namespace gyrola::test
