// The one way out of an ordinary visit: records, bulletins, closing text, log.
#pragma once

#include "krv_lib/terminal/exit_reason.h"

namespace vl {

// The game's ending for `reason`, installed as the door's ExitDoor hook.
[[noreturn]] void ExitDoor(krv::ExitReason reason);

}  // namespace vl
