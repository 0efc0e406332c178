// The sysop's function keys during a visit: F1/F2 a minute more or less,
// F7 the split-screen chat, F10 the caller back to the BBS.
#pragma once

namespace krv {

// The scan characters the sysop's function keys send after their NUL.
inline constexpr char kF1 = ';';   // a minute more
inline constexpr char kF2 = '<';   // a minute less
inline constexpr char kF7 = 'A';   // the chat
inline constexpr char kF10 = 'D';  // the caller back to the BBS

// Acts on an extended local key's scan character (F1, F2, F7, F10) as the
// sysop-key table says; shared by the input layer's two key readers.
void HandleSysopKey(char scan);
// F10: tells the caller, logs the visit and ends it, without the game's
// ending (records and bulletins stay as they are).
[[noreturn]] void ForceBackToBBS();

}  // namespace krv
