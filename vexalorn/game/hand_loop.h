// The game's driver loop: board start, hand start, key loop, end-of-hand menu,
// extra days and game over are states of one loop, so a visit of many hands
// and redraws never deepens the stack.
#pragma once

namespace vl {

// Program entry's last step: sets the hand state for hand 1 and runs the game
// until the visit ends (through ExitDoor, which does not return).
[[noreturn]] void PlayGame();

// Seeds the game's one random generator (once per run, from the time of day).
void SeedRandom(double seconds_since_midnight);

// Command help in the panel rows 13-16 (the time warning restores it too).
void ShowHelpPanel();

}  // namespace vl
