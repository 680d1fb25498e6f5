// Reference pictures for tests of what the screen shows, committed under tests/reference/:
// made once from a run a person looked at, then compared pixel for pixel. They are remade
// only on purpose: a run with GYROLA_REMAKE_REFERENCES=1 in its environment writes every
// picture it would have compared (look at each one before committing it).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/image.h"
#include "win/types.h"

namespace gyrola::test {

/// The reference picture `name` (tests/reference/`name`.png); nothing when it is missing.
std::optional<device::Image> ReferencePicture(const std::string& name);

/// Success when `image` is the reference picture `name`, in size and every pixel; else how
/// many pixels differ and where the first one is. When remaking, writes `image` as the
/// picture and succeeds.
::testing::AssertionResult MatchesReference(const device::Image& image, const std::string& name);

/// The `rect` of `image` as a picture of its own.
device::Image Crop(const device::Image& image, RECT rect);

}  // namespace gyrola::test
