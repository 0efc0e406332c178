// A hand in progress: the caller's commands, the cursor, the free-card and
// rank rules, playing onto the pile and turning the stock.
#pragma once

#include "vexalorn/game/hand_loop.h"
#include "vexalorn/game/hand_state.h"

namespace vl {

// Waits for and carries out the caller's commands until the hand ends or the
// board must be redrawn; returns the step that follows.
GameStep GameKeyLoop();

// True when no card of the row below still covers this tree position.
bool IsFree(int position);

// A card of rank `rank` may go onto a pile whose top has rank `pile_rank`:
// one above or one below, the ace and the king being neighbours.
constexpr bool FitsOnPile(int rank, int pile_rank) {
  if (pile_rank == 1) return rank == 2 || rank == 13;
  if (pile_rank == 13) return rank == 1 || rank == 12;
  return rank == pile_rank + 1 || rank == pile_rank - 1;
}

// Moves the selection to the next free tree card that way (round the 28
// positions). KeyLoop, or EndOfHandMenu when the tree is empty.
GameStep MoveCursor(Direction direction);
// Plays the selected card when it fits the pile; returns as MoveCursor does.
GameStep PlayCard();
void DrawFromStock();

void ShowCursor();
void EraseCursor();

// Command help in the panel rows 13-16 (the time warning restores it too).
void ShowHelpPanel();

}  // namespace vl
