// Screenshots: the framebuffer written as an 8-bit RGB PNG file.
#pragma once

#include <filesystem>
#include <string>

#include "core/image.h"
#include "core/screen.h"

namespace gyrola::device {

/// What a person would see on the screen: its pixels, or black while its power is off.
Image VisibleImage(const Screen& screen);

/// Writes `image` as an 8-bit RGB PNG, exactly its pixels, through a temporary file renamed
/// into place. False, with `error` set to one line naming the file, when it cannot be
/// written; a file already there is then left as it was.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error);

}  // namespace gyrola::device
