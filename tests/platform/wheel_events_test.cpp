// Input events of a wheel or button board as the face's input: detents as wheel steps in the
// direction turned, buttons as the keyboard's keys and media keys.
#include "host/input/wheel_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/media.h"
#include "win/user.h"

namespace gyrola::device {
namespace {

// Takes plain ints so the tables below can use the kernel's constants without casts. The value
// stays signed, since a turn the other way arrives as a negative count, and the event's time stays
// zero.
input_event Event(int type, int code, int value) {
    input_event e{};
    e.type = static_cast<__u16>(type);
    e.code = static_cast<__u16>(code);
    e.value = value;
    return e;
}

// What a decoder handed on, one word a call.
struct Recorded {
    // Kept in the order of the calls, so a test checks the sequence as well as the content.
    std::vector<std::string> calls;
    // The callbacks capture this object's address, so it must stay in place and outlive the
    // decoder given the sink.
    InputSink Sink() {
        // Filled by position: the step and up callbacks both take one UINT, so swapping them would
        // still compile and only the recorded words would show it.
        return {nullptr,
                [this](UINT vk) { calls.push_back("step " + std::to_string(vk)); },
                nullptr,
                {},
                {},
                [this](UINT vk, bool repeat) {
                    calls.push_back((repeat ? "repeat " : "down ") + std::to_string(vk));
                },
                [this](UINT vk) { calls.push_back("up " + std::to_string(vk)); },
                [this](short command) { calls.push_back("command " + std::to_string(command)); }};
    }
};

// Must spell a step exactly as the sink records it. A wheel step and a button press can carry the
// same key and differ only in the first word, "step" against "down".
std::string Step(UINT vk) {
    return "step " + std::to_string(vk);
}

TEST(WheelEventsTest, EachEventIsWhatItsKeyIsOnTheKeyboard) {
    const std::string down = Step(VK_DOWN), up = Step(VK_UP);
    struct Case {
        const char* what;
        std::vector<input_event> events;
        // The complete list of calls, so an empty one means the events must produce nothing.
        std::vector<std::string> expected;
    };
    // In the absolute case, 10 only sets the start, 12 gives two steps down and 11 one up. ABS_X
    // then starts afresh at 4, so 3 is one step up: each axis is measured against its own last
    // position.
    const Case cases[] = {
        {"an encoder's detents, either way",
         {Event(EV_REL, REL_X, 1), Event(EV_SYN, SYN_REPORT, 0), Event(EV_REL, REL_X, -1)},
         {down, up}},
        {"a fast turn reports several detents at once",
         {Event(EV_REL, REL_DIAL, 3), Event(EV_REL, REL_WHEEL, -2)},
         {down, down, down, up, up}},
        {"other axes are no wheel", {Event(EV_REL, REL_Y, 1), Event(EV_ABS, ABS_Y, 5)}, {}},
        {"an absolute wheel steps by its change, from where it was first seen",
         {Event(EV_ABS, ABS_WHEEL, 10), Event(EV_ABS, ABS_WHEEL, 12), Event(EV_ABS, ABS_WHEEL, 11),
          Event(EV_ABS, ABS_X, 4), Event(EV_ABS, ABS_X, 3)},
         {down, down, up, up}},
        {"buttons go down, repeat and come up as keys",
         {Event(EV_KEY, KEY_ENTER, 1), Event(EV_KEY, KEY_ENTER, 0), Event(EV_KEY, KEY_DOWN, 1),
          Event(EV_KEY, KEY_DOWN, 2), Event(EV_KEY, KEY_DOWN, 0)},
         {"down " + std::to_string(VK_RETURN), "up " + std::to_string(VK_RETURN),
          "down " + std::to_string(VK_DOWN), "repeat " + std::to_string(VK_DOWN),
          "up " + std::to_string(VK_DOWN)}},
        {"Left, Back and Menu are MENU, Right is PLAY/PAUSE, Up the wheel",
         {Event(EV_KEY, KEY_LEFT, 1), Event(EV_KEY, KEY_BACK, 1), Event(EV_KEY, KEY_MENU, 1),
          Event(EV_KEY, KEY_RIGHT, 1), Event(EV_KEY, KEY_UP, 1)},
         {"down " + std::to_string(VK_LEFT), "down " + std::to_string(VK_LEFT),
          "down " + std::to_string(VK_LEFT), "down " + std::to_string(VK_RIGHT),
          "down " + std::to_string(VK_UP)}},
        {"media buttons give one command a press, held or not",
         {Event(EV_KEY, KEY_PLAYPAUSE, 1), Event(EV_KEY, KEY_PLAYPAUSE, 2),
          Event(EV_KEY, KEY_PLAYPAUSE, 0), Event(EV_KEY, KEY_NEXTSONG, 1),
          Event(EV_KEY, KEY_PREVIOUSSONG, 1)},
         {"command " + std::to_string(APPCOMMAND_MEDIA_PLAY_PAUSE),
          "command " + std::to_string(APPCOMMAND_MEDIA_NEXTTRACK),
          "command " + std::to_string(APPCOMMAND_MEDIA_PREVIOUSTRACK)}},
        {"keys the face has no button for are left alone", {Event(EV_KEY, KEY_A, 1)}, {}},
    };
    for (const Case& c : cases) {
        // Both are new for each case, so no position seen in one case becomes the starting point
        // of the next.
        Recorded recorded;
        WheelDecoder decoder(recorded.Sink());
        for (const input_event& e : c.events) decoder.Feed(e);
        EXPECT_EQ(recorded.calls, c.expected) << c.what;
    }
}

// A click wheel's position runs round its range: across the join is one step, not a turn
// back; a device opened anew starts from wherever it is.
TEST(WheelEventsTest, AWheelThatWrapsGoesTheShortWay) {
    Recorded recorded;
    WheelDecoder decoder(recorded.Sink());
    // Both ends are included, which makes 96 positions, with 95 and 0 neighbours.
    decoder.SetRange(ABS_WHEEL, {0, 95});
    // 94 only sets the start; 95, 0 and 1 are each a step down, then 0 and 95 each a step up.
    // Taken plainly, 95 to 0 would be a change of -95.
    for (const int at : {94, 95, 0, 1, 0, 95}) decoder.Feed(Event(EV_ABS, ABS_WHEEL, at));
    // Drops the last position, 95. Otherwise the move to 40 would count as a turn, 41 steps by the
    // shorter way, whereas here 40 gives none and 41 gives one.
    decoder.Reopened();
    decoder.Feed(Event(EV_ABS, ABS_WHEEL, 40));
    decoder.Feed(Event(EV_ABS, ABS_WHEEL, 41));
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{Step(VK_DOWN), Step(VK_DOWN), Step(VK_DOWN),
                                                        Step(VK_UP), Step(VK_UP), Step(VK_DOWN)}));
}

}  // namespace
}  // namespace gyrola::device
