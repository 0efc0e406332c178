/*
 * Checks the card rules of a hand. It covers which rank fits on the pile, which tree positions are
 * free, how the cursor searches for the next free card, what playing a card and drawing from the
 * stock do to Hand and vl::game.ScoreTotal, and what these operations draw on the caller's screen.
 * The 28 tree positions form rows of 1 to 7 cards, with positions 22 to 28 in the bottom row. The
 * pile starts at position 29, and the stock holds the cards after it up to 52.
 */
#include <string>
#include <vector>

#include "support/game/game_fixture.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/play.h"

namespace {

using vl::DealtDeck;
using vl::Direction;
using vl::GameStep;
using vl::Hand;

// Ranks run from 1 to 13, and a card fits only one rank above or below the pile. Ace (1) and king
// (13) count as neighbours, so 13 fits on 1 and 1 fits on 13. A rank never fits on itself, and 13
// on 2 does not fit.
TEST(RankRule, OneUpOrDownWithAceAndKingAsNeighbours) {
  struct Case {
    int pile, card;
    bool fits;
  };
  const Case cases[] = {
      {12, 13, true}, {12, 11, true}, {12, 12, false}, {12, 1, false},
      {13, 1, true},  {13, 12, true}, {13, 13, false}, {13, 11, false},
      {1, 2, true},   {1, 13, true},  {1, 1, false},   {1, 3, false},
      {7, 6, true},   {7, 8, true},   {7, 9, false},   {2, 1, true},
      {2, 13, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vl::FitsOnPile(c.card, c.pile), c.fits) << "card " << c.card << " on " << c.pile;
  }
}

class PlayTest : public GameTest {};

// Each card above the bottom row is covered by the two cards just below it and is free once both
// have been played. Position 16 needs 22 and 23 gone, 17 needs 23 and 24, and 11 needs 16 and 17.
// Bottom-row positions count as free whether or not they are still in the tree.
TEST_F(PlayTest, FreeCardsOfAPartlyClearedTree) {
  struct Case {
    std::vector<int> played;
    std::vector<int> free_above_bottom;  // free positions 1..21
  };
  const Case cases[] = {
      {{}, {}},
      {{22}, {}},
      {{22, 23}, {16}},
      {{23, 24, 26}, {17}},
      {{22, 23, 24, 16, 17}, {11}},
      {{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}, {11, 12, 13, 14, 15}},
  };
  for (const auto& c : cases) {
    DealRanks({});
    for (int p : c.played) DealtDeck[p]->InTree = false;
    std::vector<int> free;
    for (int p = 1; p <= 21; ++p) {
      if (DealtDeck[p]->InTree && vl::IsFree(p)) free.push_back(p);
    }
    EXPECT_EQ(free, c.free_above_bottom) << "after playing " << c.played.size() << " cards";
    for (int p = 22; p <= 28; ++p) EXPECT_TRUE(vl::IsFree(p));
  }
}

// The search goes by position number in the given direction, wraps between 28 and 1, and skips
// positions that are played or covered. With 22 and 23 played, the search from 28 rightwards wraps
// past 1 to 15 and lands on 16. Bottom-row markers are 6 columns apart (22 at column 34, 25 at 52,
// 28 at 70), and 16's marker is at column 37 on row 16.
TEST_F(PlayTest, CursorSearchWrapsRoundTheTree) {
  struct Case {
    std::vector<int> played;
    int start;
    Direction dir;
    int lands_on, row, marker_col;
  };
  const Case cases[] = {
      {{}, 22, Direction::Left, 28, 19, 70},
      {{}, 28, Direction::Right, 22, 19, 34},
      {{}, 24, Direction::Right, 25, 19, 52},
      {{22, 23}, 28, Direction::Right, 16, 16, 37},
      {{22, 23}, 24, Direction::Left, 16, 16, 37},
  };
  for (const auto& c : cases) {
    DealRanks({});
    for (int p : c.played) DealtDeck[p]->InTree = false;
    Hand.CursorPos = c.start;
    EXPECT_EQ(vl::MoveCursor(c.dir), GameStep::KeyLoop);
    EXPECT_EQ(Hand.CursorPos, c.lands_on);
    EXPECT_EQ(Hand.CursorRow, c.row);
    EXPECT_EQ(Hand.CursorCol, c.marker_col);
    EXPECT_EQ(Hand.MoveDir, c.dir);
    EXPECT_EQ(Shown(c.row, c.marker_col, 1), ">");
  }
}

TEST_F(PlayTest, TheOnlyFreeCardKeepsTheSelection) {
  DealRanks({});
  // Position 1 is still covered, because position 2 has not been played.
  for (int p = 3; p <= 28; ++p) DealtDeck[p]->InTree = false;  // left: 1 (covered by 2) and 2
  Hand.CursorPos = 2;
  Hand.CursorRow = 4;
  Hand.CursorCol = 49;
  for (Direction dir : {Direction::Left, Direction::Right}) {
    EXPECT_EQ(vl::MoveCursor(dir), GameStep::KeyLoop);
    EXPECT_EQ(Hand.CursorPos, 2);
    EXPECT_EQ(Shown(4, 49, 1), ">");
  }
}

// When no position is left in the tree, the cursor search ends the hand and marks the tree as
// cleared.
TEST_F(PlayTest, EmptyTreeEndsTheHand) {
  DealRanks({});
  for (int p = 1; p <= 28; ++p) DealtDeck[p]->InTree = false;
  Hand.CursorPos = 1;
  EXPECT_EQ(vl::MoveCursor(Direction::Right), GameStep::EndOfHandMenu);
  EXPECT_TRUE(Hand.TreeCleared);
}

// Position 22 (rank 5) is one above the pile's 4, so playing it adds 100 to the score. The cursor
// then moves to position 23 because that card is free, even though 3 does not fit on 5.
TEST_F(PlayTest, AFittingCardGoesToThePileScoresAndTheCursorMovesOn) {
  std::vector<int> ranks(52, 9);
  ranks[22 - 1] = 5;
  ranks[23 - 1] = 3;  // skipped: the cursor stops on free cards, not fitting ones
  ranks[29 - 1] = 4;
  DealRanks(ranks);
  vl::game.ScoreTotal = 1200;
  vl::DrawBoardFrame();
  vl::DealBoard();
  vl::ShowCursor();
  EXPECT_EQ(vl::PlayCard(), GameStep::KeyLoop);
  EXPECT_EQ(Hand.PileTop, 22);
  EXPECT_FALSE(DealtDeck[22]->InTree);
  EXPECT_EQ(vl::game.ScoreTotal, 1300);
  EXPECT_EQ(Hand.CursorPos, 23);
  EXPECT_EQ(Shown(18, 20, 5), DealtDeck[22]->TopLine);
  EXPECT_EQ(Shown(19, 34, 6), std::string(6, ' ')) << "the played card's place is blank";
  EXPECT_EQ(Shown(19, 40, 1), ">");
  // The score box is 16 characters wide, with the total right-aligned and grouped by commas.
  EXPECT_EQ(Shown(11, 14, 16), "           1,300");
}

// Playing a card that does not fit sends nothing to the caller and changes no state.
TEST_F(PlayTest, ACardThatDoesNotFitChangesNothing) {
  std::vector<int> ranks(52, 9);
  ranks[29 - 1] = 4;  // the tree is all nines
  DealRanks(ranks);
  vl::game.ScoreTotal = 500;
  TakeSent();
  EXPECT_EQ(vl::PlayCard(), GameStep::KeyLoop);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Hand.PileTop, 29);
  EXPECT_EQ(Hand.CursorPos, 22);
  EXPECT_TRUE(DealtDeck[22]->InTree);
  EXPECT_EQ(vl::game.ScoreTotal, 500);
}

// Each draw moves the pile up one position and keeps StockPos + StockLeft at 52. The count at row
// 21 is right-aligned in two columns, so after 14 draws it shows " 9". When the stock is empty,
// its card areas on rows 18 and 20 are blank, and a further draw sends nothing and leaves the pile
// at 52.
TEST_F(PlayTest, TurningTheWholeStockOnce) {
  DealRanks({});
  vl::DrawBoardFrame();
  vl::DealBoard();
  EXPECT_EQ(Shown(21, 9, 2), "23");
  for (int turned = 1; turned <= 23; ++turned) {
    vl::DrawFromStock();
    EXPECT_EQ(Hand.PileTop, 29 + turned);
    EXPECT_EQ(Hand.StockPos + Hand.StockLeft, 52);
    if (turned == 14) {
      EXPECT_EQ(Shown(21, 9, 2), " 9");
    }
  }
  EXPECT_EQ(Shown(21, 9, 2), " 0");
  EXPECT_EQ(Shown(18, 12, 5), "     ");
  EXPECT_EQ(Shown(20, 12, 5), "     ");
  EXPECT_EQ(Shown(18, 20, 5), DealtDeck[52]->TopLine);
  vl::DrawFromStock();
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Hand.PileTop, 52);
}

}  // namespace
