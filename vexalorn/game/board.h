// The game board: frame, side panel, value fields, tree, pile and stock.
#pragma once

namespace vl {

void DrawBoardFrame();
void ShowPlayerName();
void ShowTotals();
void ShowScore();
void ShowHandCount();
void ShowCardsLeft();
void DrawCard(int position, int row, int col);
void DealBoard();
void ClearPanel();
void ClearTree();

}  // namespace vl
