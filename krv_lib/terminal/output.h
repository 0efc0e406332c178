// Output layer: every text the door shows goes to the sysop's local screen
// and, unless visit.LocalMode, to the caller as ANSI.
//
// A row or column of -1 leaves the cursor where it is, a colour of kKeep
// leaves that colour; the foreground kClearScreen clears the screen.
#pragma once

#include <string>
#include <string_view>

#include "krv_lib/platform/colour.h"

namespace krv {

// The caller's display. In monochrome every colour is mapped to black, grey
// or white.
enum class DisplayMode { kUnknown = 0, kColour = 1, kMono = 2 };

// How a text ends its line.
enum class LineEnd {
  kNone = 0,
  kBoth = 1,        // on both screens
  kCallerOnly = 3,  // CR LF to the caller; the sysop's screen gets nothing
};

void SetDisplayMode(DisplayMode mode);
void SetColor(Colour fg, Colour bg);
void PutText(int row, int col, Colour fg, Colour bg, LineEnd line_end, std::string_view text = {});
void ClearLineFrom(int row, int col);
// Grey on black on the sysop's screen, and as the colours in force, without
// a byte to the caller.
void ResetLocalColours();
DisplayMode DetectLocalDisplay();

// Without a line end: at a place, or on from where the last text ended.
void PutAt(int row, int col, Colour fg, Colour bg, std::string_view text);
void PutNext(Colour fg, Colour bg, std::string_view text);

// Erasing the character before the cursor: the sysop's screen steps back
// with 0x1d (its cursor-left), the caller's terminal with a backspace.
inline constexpr std::string_view kLocalBackspace = "\x1d \x1d";
inline constexpr std::string_view kRemoteBackspace = "\b \b";

// The caller's cursor-position sequence: ESC [ row ; col H.
std::string PositionSequence(int row, int col);

}  // namespace krv
