// Calls from the door library up into the program that uses it. The library
// knows nothing of the card game; where it must end a visit or touch the
// game's panel, the game installs these at start-up.
#pragma once

#include <functional>

#include "krv_lib/terminal/exit_reason.h"

namespace krv {

struct SessionHooks {
  std::function<void(ExitReason)> ExitDoor;  // ends the visit for that reason
  std::function<void()> ClearPanel;     // blanks the panel's message rows
  std::function<void()> ShowHelpPanel;  // redraws the command help there
  // Appends the activity-log entry for a reason; the door's start-up installs
  // it (the terminal layer must not depend on the door's log itself).
  std::function<void(ExitReason)> WriteLog;
};

SessionHooks& Hooks();

}  // namespace krv
