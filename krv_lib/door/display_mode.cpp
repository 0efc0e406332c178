/*
 * Asks the caller to pick colour or mono display, and waits until C or M is typed in either case.
 * A ends the visit with the "no ANSI" reason.
 */
#include "krv_lib/door/display_mode.h"

#include "krv_lib/door/door_state.h"
#include "krv_lib/door/door_text.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

void ChooseDisplayMode() {
  // The start-up is over, so later failures no longer get a start-up stage's message.
  door.ErrorStage = ErrorStage::kNone;
  WriteLine();
  WriteLine("(C) for Color And Graphics");
  WriteLine("(M) For Mono And Graphics");
  WriteLine("(A) Abort Game - No ANSI Graphics");
  WriteLine();
  WriteText("Select to match your monitor & system: ");
  // Any other letter is ignored and the loop waits for the next key.
  for (;;) {
    GetKey(KeyClass::kLetters);
    std::string key = UpperCase(visit.InKey);
    if (key == "C") {
      SetDisplayMode(DisplayMode::kColour);
      return;
    }
    if (key == "M") {
      SetDisplayMode(DisplayMode::kMono);
      return;
    }
    if (key == "A") {
      ExitDoor(ExitReason::kNoAnsi);
    }
  }
}

}  // namespace krv
