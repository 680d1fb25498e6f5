// Linux input events of a rotary encoder, click wheel or button board, as the face's input: a
// detent turns the wheel one step, as Up and Down do, and each button is the key or media key
// the desktop's keyboard has for it.
#pragma once

#include <linux/input.h>

#include <map>
#include <optional>

#include "host/headless/headless_host.h"

namespace gyrola::device {

/// The range of an absolute axis (EVIOCGABS), for a wheel whose position wraps round.
struct AxisRange {
    int minimum = 0;
    int maximum = 0;
};

class WheelDecoder {
  public:
    /// Hands what the events ask for to `input`: `key` (a detent: VK_DOWN for a positive count,
    /// clockwise on an encoder, VK_UP for a negative one), `keyDown` and `keyUp` (the buttons),
    /// `appCommand` (the media buttons).
    explicit WheelDecoder(InputSink input) : input_(std::move(input)) {}

    /// Says that absolute `axis` runs over `range` and wraps round from one end to the other.
    void SetRange(int axis, AxisRange range) { ranges_[axis] = range; }

    /// Acts on one event; those the face has no use for are left alone.
    void Feed(const input_event& event);

    /// The device was opened anew: the absolute axes' positions are forgotten.
    void Reopened() { positions_.clear(); }

  private:
    void Turn(int steps);
    void Button(int code, int value);
    /// The steps from an absolute axis's last position to `value`; none the first time.
    int AbsoluteSteps(int axis, int value);

    InputSink input_;
    std::map<int, AxisRange> ranges_;  // axes that wrap round, by code
    std::map<int, int> positions_;     // each absolute axis's last position, by code
};

}  // namespace gyrola::device
