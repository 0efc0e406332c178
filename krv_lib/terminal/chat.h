#pragma once

namespace krv {

// Split-screen chat between the sysop and the caller; returns on the sysop's ESC.
void SplitScreenChat();

}  // namespace krv
