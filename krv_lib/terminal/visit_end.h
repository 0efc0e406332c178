// The one way a visit ends: the program's own ending when it installed one
// (records, bulletins, log), then the line closed and the process ended.
#pragma once

namespace krv {

// Ends the visit through the installed ExitDoor hook (session.ExitReason
// must be set). Without one, or should it come back, closes the line and
// ends the process.
[[noreturn]] void ExitDoor();
// Closes the caller's line (when open) and ends the process.
[[noreturn]] void CloseLineAndEnd();

}  // namespace krv
