// The game board: frame, side panel, value fields, tree, pile and stock.
#pragma once

namespace vl {

// Tells the door library whether the board is on the screen and where its
// time box is (the frame's "Time In:     Time Out:" row).
void InstallBoardHooks();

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

// The panel's counters of won hands, free hands and days played, in the given
// colours (-1 keeps the current one).
void ShowHandsWon(int fg, int bg);
void ShowFreeHandsWon(int fg, int bg);
void ShowDaysPlayed(int fg, int bg);

// Blanks a tree card's place once it has been played.
void RemoveTreeCard(int position);
// Blanks the stock's card back once the last stock card is turned.
void BlankStock();

}  // namespace vl
