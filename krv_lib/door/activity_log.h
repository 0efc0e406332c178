#pragma once

#include "krv_lib/terminal/exit_reason.h"

namespace krv {

// Appends the three-line entry when the log is switched on.
void WriteLog(ExitReason reason);

}  // namespace krv
