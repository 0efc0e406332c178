// The game's driver loop: board start, hand start, key loop, end-of-hand menu,
// extra days and game over are states of one loop, so a visit of many hands
// and redraws never deepens the stack.
#pragma once

namespace vl {

// Program entry's last step: sets the hand state for hand 1 and runs the game
// until the visit ends (through ExitDoor, which does not return).
[[noreturn]] void PlayGame();

// Each routine that hands control on returns the step to run next.
enum class GameStep {
  BoardStart,     // frame, name, then the hand start
  HandStart,      // counters, shuffle (or redraw), deal, help, cursor
  KeyLoop,        // the caller's commands during a hand
  EndOfHandMenu,  // another hand, quit, or back to the hand
  ExtraDayOffer,  // make up a missed day or play a day ahead?
  ChooseExtraDay, // the day number dialog
  GameOver,       // the game-over screen, which ends the visit
};

// Runs one step and returns the next. GameOver does not return.
GameStep RunStep(GameStep step);

// Runs steps from `first` until the next one would be `last`, which is left
// unrun. PlayGame runs it up to GameOver; tests stop anywhere they like.
void RunSteps(GameStep first, GameStep last);

// Counts the next hand and clears the board for it.
void PrepareBoard();

}  // namespace vl
