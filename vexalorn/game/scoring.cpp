/*
 * Keeps the score. AddPoints caps the total at the largest 32-bit value. RowBonus takes a screen
 * row, maps it to its tree row, and checks whether that row has no cards left. If so, it draws a
 * banner beside the row and awards bonus points, plus an extra hand for rows 1 and 2 and a won
 * hand for row 1. While RedrawMode is set, only the banners and labels are drawn.
 */
#include "vexalorn/game/scoring.h"

#include <cstdint>
#include <limits>
#include <string>

#include "krv_lib/terminal/output.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/cards.h"
#include "vexalorn/game/glyphs.h"
#include "vexalorn/game/hand_state.h"
#include "vexalorn/game/tree.h"
#include "vexalorn/game_state.h"

namespace vl {

using enum krv::Colour;

namespace {

bool RowEmpty(int tree_row) {
  for (int p = FirstPositionOfRow(tree_row); p <= LastPositionOfRow(tree_row); ++p) {
    // Every position of the row must hold a dealt card.
    if (DealtDeck[p]->InTree) return false;
  }
  return true;
}

// "1 0 0 0" for 1000: the digits spaced out like the rest of the banner.
std::string SpacedDigits(int number) {
  std::string text;
  for (char digit : std::to_string(number)) {
    if (!text.empty()) text += ' ';
    text += digit;
  }
  return text;
}

void ShowBanner(int screen_row, int points) {
  // The banner goes on the row below the tree row's top line.
  krv::PutAt(screen_row + 1, 36, kRed, kBlack, Glyphs(1, 198) + Glyphs(1, 205) + " ");
  krv::PutNext(kWhite, kKeep, SpacedDigits(points));
  krv::PutNext(kLightCyan, kKeep, "   B O N U S   P O I N T S");
  krv::PutNext(kRed, kKeep, " " + Glyphs(1, 205) + Glyphs(1, 181));
}

void ShowFreeGame(int screen_row) { krv::PutAt(screen_row + 2, 47, kRed, kBlack, "F r e e   G a m e"); }

void ShowYouWin(int screen_row) {
  krv::PutAt(screen_row, 47, kLightBlue, kBlack, "Y O U   W I N ");
  krv::PutNext(kWhite, kKeep, "!");
}

}  // namespace

void AddPoints(int points) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  // The comparison is made before adding, so the sum never overflows. For example, kMost - 50 plus
  // 100 gives kMost.
  game.ScoreTotal = game.ScoreTotal > kMost - points ? kMost : game.ScoreTotal + points;
}

void RowBonus(int screen_row) {
  const int tree_row = TreeRowOfScreenRow(screen_row);
  if (!RowEmpty(tree_row)) return;
  const int points = RowBonusPoints(tree_row);
  // Row 1 earns 7000 points, a free hand and a won hand. Row 2 earns 6000 points and a free hand.
  const bool free_hand = tree_row <= 2;
  const bool won_hand = tree_row == 1;
  ShowBanner(screen_row, points);
  if (Hand.RedrawMode) {
    if (free_hand) ShowFreeGame(screen_row);
    if (won_hand) ShowYouWin(screen_row);
    return;
  }
  AddPoints(points);
  if (free_hand) {
    ++game.FreeHandsWon;
    // Raising HandsAllowed gives the end-of-hand menu one more hand remaining.
    ++game.HandsAllowed;
    ShowFreeGame(screen_row);
    ShowFreeHandsWon(kLightCyan, kBlack);
    ShowHandCount();
  }
  if (won_hand) {
    ++game.HandsWon;
    ShowYouWin(screen_row);
    ShowHandsWon(kLightCyan, kBlack);
    ShowHandCount();
  }
}

}  // namespace vl
