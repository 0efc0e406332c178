// The game board: frame, side panel, value fields, tree, pile and stock.
#pragma once

#include "krv_lib/platform/colour.h"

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
// colours (kKeep keeps the current one).
void ShowHandsWon(krv::Colour fg, krv::Colour bg);
void ShowFreeHandsWon(krv::Colour fg, krv::Colour bg);
void ShowDaysPlayed(krv::Colour fg, krv::Colour bg);

// Blanks a tree card's place once it has been played.
void RemoveTreeCard(int position);
// Blanks the stock's card back once the last stock card is turned.
void BlankStock();

}  // namespace vl
