// The one headless device that a fuzz target process boots, with temporary storage and config
// folders, and the storage file through which an input reaches the code that reads files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/test_device.h"
#include "win/types.h"

namespace gyrola::fuzz {

/// The process's device, booted on first use and shut down when the process exits.
test::TestDevice& Device();

/// Replaces the storage file "\input.mp3" with the input; returns that file's device path.
LPCWSTR WriteInputFile(const std::uint8_t* data, std::size_t size);

}  // namespace gyrola::fuzz
