#include "player_resources.h"

namespace gyrola {

std::span<const device::Resource> PlayerResources() {
    return {};
}

}  // namespace gyrola
