// Title logo, main menu and the quit confirmation.
#pragma once

namespace vl {

// Returns only when the caller chose to play, with hand 1 counted.
void MainMenu();
void ConfirmQuit();
// The caller's name is playing at another node (ClaimCaller): tells the
// caller so and ends the visit without touching the caller's record.
[[noreturn]] void RefuseVisitElsewhere();

}  // namespace vl
