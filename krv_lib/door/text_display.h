// Opening screen, instructions viewer and the sysop-only screen effects.
#pragma once

#include "krv_lib/platform/colour.h"
#include "krv_lib/terminal/output.h"

namespace krv {

// The colour or monochrome opening screen, as the caller's display is.
void ShowOpeningScreen(DisplayMode mode);
// border_char: the code-page-437 character of the rules above and below.
void ShowInstructions(int border_char, Colour title_colour, Colour text_colour, Colour prompt_colour,
                      Colour key_colour);
void ScrollLocalWindow(int top, int left, int bottom, int right, int lines, int attribute);
void WipeLocalScreen();

}  // namespace krv
