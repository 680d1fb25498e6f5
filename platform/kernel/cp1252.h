// The Windows-1252 code page.
#pragma once

#include <cstdint>
#include <optional>

namespace gyrola::device {

/// The character of a 1252 byte. The five bytes the code page leaves unassigned (0x81, 0x8D,
/// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as on the device.
char16_t Cp1252ToUnicode(std::uint8_t byte);

/// The 1252 byte of a character, or nothing when the code page has none.
std::optional<std::uint8_t> UnicodeToCp1252(char16_t c);

}  // namespace gyrola::device
