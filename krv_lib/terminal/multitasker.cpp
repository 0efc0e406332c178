#include "krv_lib/terminal/multitasker.h"

#include "session_state.h"

namespace krv {

// On Linux the nodes are processes under one scheduler: there is no
// multitasker to ask for its version, so none is reported and
// DESQviewPresent stays false (the banner then shows no multitasker line).
void GetDESQviewVersion(float& version) { version = 0.0f; }

// Nothing to give back: every idle wait of the door already blocks in the OS.
void GiveUpTimeSlice() {}

}  // namespace krv
