// Multitasker detection. No multitasker shares the machine this way on
// Linux: detection reports none (version 0) and the input wait blocks in the
// OS instead of yielding time slices.
#pragma once

namespace krv {

void GetDESQviewVersion(float& version);
void GiveUpTimeSlice();

}  // namespace krv
