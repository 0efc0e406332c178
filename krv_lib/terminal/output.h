// Output layer: every text the door shows goes to the sysop's local screen
// and, unless visit.LocalMode, to the caller as ANSI.
//
// -1 for a row, column or colour leaves it unchanged; foreground 16 clears
// the screen.
#pragma once

#include <string>
#include <string_view>

namespace krv {

// The caller's display: 1 colour, 2 monochrome (every colour then mapped
// to black, grey or white), 0 not known yet.
void SetDisplayMode(int mode);
void SetColor(int fg, int bg);
// line_mode: 1 end the line on both sides; 3 caller only, with CR LF;
// 0 or -1 no line end.
void PutText(int row, int col, int fg, int bg, int line_mode, std::string_view text = {});
void ClearLineFrom(int row, int col);
// Grey on black on the sysop's screen, and as the colours in force, without
// a byte to the caller.
void ResetLocalColours();
// 1 colour, 2 monochrome, 0 unknown.
int DetectLocalDisplay();

// Without a line end: at a place, or on from where the last text ended.
void PutAt(int row, int col, int fg, int bg, std::string_view text);
void PutNext(int fg, int bg, std::string_view text);

// Erasing the character before the cursor: the sysop's screen steps back
// with 0x1d (its cursor-left), the caller's terminal with a backspace.
inline constexpr std::string_view kLocalBackspace = "\x1d \x1d";
inline constexpr std::string_view kRemoteBackspace = "\b \b";

// The caller's cursor-position sequence: ESC [ row ; col H.
std::string PositionSequence(int row, int col);

}  // namespace krv
