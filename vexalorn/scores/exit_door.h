// The one way out of an ordinary visit: records, bulletins, closing text, log.
#pragma once

namespace vl {

[[noreturn]] void ExitDoor();

}  // namespace vl
