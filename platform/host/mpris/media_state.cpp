/*
 * Works out the play position between two published copies from the device clock.
 */
#include "host/mpris/media_state.h"

#include <algorithm>

namespace gyrola::device {

std::int64_t MediaState::PositionAt(std::uint64_t now) const {
    std::int64_t position = positionUs;
    // A clock reading before positionAt would wrap the unsigned difference.
    if (status == Status::Playing && now > positionAt) {
        position += static_cast<std::int64_t>(now - positionAt) * 1000;
    }
    return std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(lengthUs, 0));
}

}  // namespace gyrola::device
