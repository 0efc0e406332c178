#pragma once

namespace vl {

void ShowScoreCard(bool save_first);
// Ends the visit (exit reason 4) through ExitDoor.
[[noreturn]] void GameOverScreen();

}  // namespace vl
