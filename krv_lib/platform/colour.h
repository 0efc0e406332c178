// The sixteen colours of the PC's text screen, numbered as the PC numbers
// them: the door's colours on the sysop's screen and, as ANSI, the caller's.
// A background takes the first eight only.
#pragma once

namespace krv {

enum class Colour : int {
  kKeep = -1,  // as an argument: the colour stays as it is
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
  // As the foreground the output layer is given (SetColor, PutText): clear
  // the screen in the background in force.
  kClearScreen = 16,
};

constexpr int Number(Colour colour) { return static_cast<int>(colour); }

}  // namespace krv
