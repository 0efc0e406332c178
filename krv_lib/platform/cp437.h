// Code page 437, the PC's character set, and its Unicode equivalents, for
// showing the door's screens on today's UTF-8 terminals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krv {

// The glyph of a CP437 byte (0-31 and 127 are the PC's picture glyphs).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The CP437 byte of a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t ch);
// UTF-8 for a CP437 byte.
std::string Cp437ToUtf8(std::uint8_t byte);

}  // namespace krv
