#include "krv_lib/door/display_mode.h"

#include "krv_lib/door/door_text.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_end.h"
#include "session_state.h"

namespace krv {

void ChooseDisplayMode() {
  session.ErrorStage = 0;
  WriteLine();
  WriteLine("(C) for Color And Graphics");
  WriteLine("(M) For Mono And Graphics");
  WriteLine("(A) Abort Game - No ANSI Graphics");
  WriteLine();
  WriteText("Select to match your monitor & system: ");
  for (;;) {
    GetKey(2);
    std::string key = UpperCase(session.InKey);
    if (key == "C") {
      session.DisplayMode = 1;
      return;
    }
    if (key == "M") {
      session.DisplayMode = 2;
      return;
    }
    if (key == "A") {
      ExitDoor(ExitReason::kNoAnsi);
    }
  }
}

}  // namespace krv
