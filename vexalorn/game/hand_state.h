// The state of the hand in progress, besides the dealt cards.
#pragma once

namespace vl {

enum class Direction { Left, Right };

struct HandState {
  int PileTop = 29;     // dealt position of the pile's top card
  int StockPos = 29;    // last position turned from the stock; next is +1
  int StockLeft = 23;   // cards still in the stock (StockPos + StockLeft = 52)
  int CursorPos = 22;   // selected tree position (always in the tree and free)
  int CursorRow = 19;   // screen row of the selected card's top line
  int CursorCol = 34;   // column of the cursor marker: card's left column - 1
  Direction MoveDir = Direction::Right;  // where the cursor goes after a play
  bool RedrawMode = false;   // the hand start redraws instead of dealing
  bool TreeCleared = false;  // the cursor search found the tree empty
};

inline HandState Hand;

// A new hand's state: bottom-left card selected, nothing turned, moving right.
// The tree-cleared flag belongs to the end-of-hand menu and is left alone.
inline void ResetHandState() {
  const bool tree_cleared = Hand.TreeCleared;
  Hand = HandState{};
  Hand.TreeCleared = tree_cleared;
}

}  // namespace vl
