// Title logo, main menu and the quit confirmation.
#pragma once

namespace vl {

// Returns only when the caller chose to play (session.HandNumber = 1).
void MainMenu();
void ConfirmQuit();

}  // namespace vl
