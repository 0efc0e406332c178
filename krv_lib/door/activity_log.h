#pragma once

#include <string>

namespace krv {

// Text of an exit reason for the log ("Normal Exit" ...).
std::string ExitReasonText(int reason);
// Appends the three-line entry when the log is switched on.
void WriteLog(int reason);

}  // namespace krv
