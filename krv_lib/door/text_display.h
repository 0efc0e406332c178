// Opening screen, instructions viewer and the sysop-only screen effects.
#pragma once

namespace krv {

void ShowOpeningScreen(int mode);
void ShowInstructions(int border_char, int title_colour, int text_colour, int prompt_colour,
                      int key_colour);
void ScrollLocalWindow(int top, int left, int bottom, int right, int lines, int attribute);
void WipeLocalScreen();

}  // namespace krv
