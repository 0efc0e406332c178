// Short forms for the door's screens: text at the current position in the
// current colours, with or without a line end, on both screens.
#pragma once

#include <string>

#include "krv_lib/terminal/output.h"

namespace krv {

inline void WriteLine(const std::string& text = std::string()) {
  PutText(-1, -1, Colour::kKeep, Colour::kKeep, LineEnd::kBoth, text);
}

inline void WriteText(const std::string& text) {
  PutText(-1, -1, Colour::kKeep, Colour::kKeep, LineEnd::kNone, text);
}

// Clears both screens and puts the cursor home.
inline void ClearBothScreens() {
  PutText(1, 1, Colour::kClearScreen, Colour::kBlack, LineEnd::kNone);
}

}  // namespace krv
