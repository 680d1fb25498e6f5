#include "host/input/wheel_events.h"

#include <cstdlib>

#include "win/media.h"
#include "win/user.h"

namespace gyrola::device {

namespace {

// Key values of an EV_KEY event.
constexpr int kReleased = 0;
constexpr int kPressed = 1;
constexpr int kRepeated = 2;

// The device key of a button, as the README's key table has the keyboard's.
std::optional<UINT> VirtualKeyOf(int code) {
    switch (code) {
        case KEY_UP:
            return VK_UP;
        case KEY_DOWN:
            return VK_DOWN;
        case KEY_ENTER:
        case KEY_KPENTER:
        case KEY_SELECT:
            return VK_RETURN;  // the centre button
        case KEY_LEFT:
        case KEY_BACK:
        case KEY_MENU:
        case KEY_ESC:
            return VK_LEFT;  // MENU
        case KEY_RIGHT:
            return VK_RIGHT;  // PLAY/PAUSE
        default:
            return std::nullopt;
    }
}

std::optional<short> CommandOf(int code) {
    switch (code) {
        case KEY_PLAYPAUSE:
            return APPCOMMAND_MEDIA_PLAY_PAUSE;
        case KEY_NEXTSONG:
            return APPCOMMAND_MEDIA_NEXTTRACK;
        case KEY_PREVIOUSSONG:
            return APPCOMMAND_MEDIA_PREVIOUSTRACK;
        case KEY_STOPCD:
            return APPCOMMAND_MEDIA_STOP;
        default:
            return std::nullopt;
    }
}

}  // namespace

void WheelDecoder::Feed(const input_event& event) {
    switch (event.type) {
        case EV_REL:
            if (event.code == REL_X || event.code == REL_DIAL || event.code == REL_WHEEL) {
                Turn(event.value);
            }
            break;
        case EV_ABS:
            if (event.code == ABS_X || event.code == ABS_WHEEL) {
                Turn(AbsoluteSteps(event.code, event.value));
            }
            break;
        case EV_KEY:
            Button(event.code, event.value);
            break;
        default:
            break;  // EV_SYN and the rest: each event above stands on its own
    }
}

void WheelDecoder::Turn(int steps) {
    for (; steps > 0; --steps) input_.key(VK_DOWN);
    for (; steps < 0; ++steps) input_.key(VK_UP);
}

void WheelDecoder::Button(int code, int value) {
    if (const auto vk = VirtualKeyOf(code)) {
        if (value == kPressed || value == kRepeated) input_.keyDown(*vk, value == kRepeated);
        if (value == kReleased) input_.keyUp(*vk);
    } else if (const auto command = CommandOf(code)) {
        // A media button held down gives one command, as the keyboard's does.
        if (value == kPressed) input_.appCommand(*command);
    }
}

int WheelDecoder::AbsoluteSteps(int axis, int value) {
    const auto [last, first] = positions_.try_emplace(axis, value);
    if (first) return 0;
    int steps = value - last->second;
    last->second = value;
    // A wheel that wraps round goes the short way: from its top to its bottom is one step.
    if (const auto range = ranges_.find(axis); range != ranges_.end()) {
        const int span = range->second.maximum - range->second.minimum + 1;
        if (span > 1 && std::abs(steps) * 2 > span) steps += steps > 0 ? -span : span;
    }
    return steps;
}

}  // namespace gyrola::device
