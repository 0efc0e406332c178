// The one way a visit ends: the program's own ending when it installed one
// (records, bulletins, log), then the line closed and the process ended.
#pragma once

#include "krv_lib/terminal/exit_reason.h"

namespace krv {

// Ends the visit for `reason` through the installed ExitDoor hook. Without
// one, or should it come back, closes the line and ends the process.
[[noreturn]] void ExitDoor(ExitReason reason);
// Notes why the visit is ending (ExitDoor does it first): a visit on its
// way out is not ended a second time by a hang-up met on the way. A
// program's own ending, when called directly, notes its reason too.
void NoteExitReason(ExitReason reason);
// Closes the caller's line (when open) and ends the process.
[[noreturn]] void CloseLineAndEnd();

}  // namespace krv
