/*
 * Checks the row bonuses that playing cards and redrawing the board produce. A row awards points
 * only when its last card is played; the banner is drawn then, and again by a redraw without
 * awarding anything. Emptying the whole tree also adds free hands and a win. Score totals stop at
 * the largest 32-bit count.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "support/game/game_fixture.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/play.h"
#include "vexalorn/game/scoring.h"

namespace {

using vl::DealtDeck;
using vl::GameStep;
using vl::Hand;

class ScoringTest : public GameTest {
 protected:
  // The row banner as the caller receives it, with the bonus digits spaced out between fixed frame
  // bytes.
  static std::string Banner(const char* digits) {
    return std::string("\xc6\xcd ") + digits + "   B O N U S   P O I N T S \xcd\xb5";
  }
};

// Each row scores 100 per card plus its row bonus, which is 1000 for the bottom row and rises by
// 1000 per row up to 7000 for the top. For example, 7 × 100 + 1000 = 1700, then 1700 + 600 + 2000
// = 4300, and finally 23700 + 100 + 7000 = 30800. Clearing the tree adds two free hands
// (HandsAllowed 3 to 5, FreeHandsWon 4 to 6) and one hand won.
TEST_F(ScoringTest, ClearingTheTreeScoresEveryRowThenTheWin) {
  DealClearableHand();
  vl::game.ScoreTotal = 0;
  vl::game.HandsAllowed = 3;
  vl::game.HandNumber = 3;
  vl::game.FreeHandsWon = 4;
  vl::game.HandsWon = 1;
  vl::DrawBoardFrame();
  vl::DealBoard();
  std::vector<int> scores_after_rows;
  for (int played = 1; played <= 28; ++played) {
    const GameStep next = vl::PlayCard();
    ASSERT_EQ(next, played < 28 ? GameStep::KeyLoop : GameStep::EndOfHandMenu) << played;
    if (played == 7 || played == 13 || played == 18 || played == 22 || played == 25 || played == 27 ||
        played == 28) {
      scores_after_rows.push_back(vl::game.ScoreTotal);
    }
  }
  EXPECT_EQ(scores_after_rows, (std::vector<int>{1700, 4300, 7800, 12200, 17500, 23700, 30800}));
  EXPECT_TRUE(Hand.TreeCleared);
  EXPECT_EQ(vl::game.FreeHandsWon, 6);
  EXPECT_EQ(vl::game.HandsAllowed, 5);
  EXPECT_EQ(vl::game.HandsWon, 2);

  const char* digits[] = {"7 0 0 0", "6 0 0 0", "5 0 0 0", "4 0 0 0", "3 0 0 0", "2 0 0 0", "1 0 0 0"};
  for (int tree_row = 1; tree_row <= 7; ++tree_row) {
    // Tree row 1 is on screen row 1, and each banner goes on the row below its tree row, so tree
    // row 7 (screen row 19) has its banner on row 20.
    const int banner_row = 3 * tree_row - 1;
    EXPECT_EQ(Shown(banner_row, 36, 39), Banner(digits[tree_row - 1])) << "row " << banner_row;
    EXPECT_EQ(caller_screen.Foreground(banner_row, 36), 4);
    EXPECT_EQ(caller_screen.Foreground(banner_row, 39), 15);
    EXPECT_EQ(caller_screen.Foreground(banner_row, 49), 11);
  }
  EXPECT_EQ(Shown(6, 47, 17), "F r e e   G a m e");
  EXPECT_EQ(Shown(3, 47, 17), "F r e e   G a m e");
  EXPECT_EQ(Shown(1, 47, 15), "Y O U   W I N !");
  EXPECT_EQ(caller_screen.Foreground(1, 47), 9);
  EXPECT_EQ(caller_screen.Foreground(1, 61), 15);
  EXPECT_EQ(Shown(6, 19, 7), "3  of 5") << "hands allowed grew on the panel";
  EXPECT_EQ(Shown(7, 23, 1), "2");
  EXPECT_EQ(Shown(8, 23, 1), "6");
  EXPECT_EQ(Shown(11, 14, 16), "          30,800");
}

// Positions 11 to 28 make up tree rows 5 to 7, so in redraw mode only their banners, on rows 14,
// 17 and 20, are drawn. Row 4 still has cards, so row 11 stays blank. The score, hands allowed and
// free hands do not change.
TEST_F(ScoringTest, RedrawShowsTheBannersOfEmptiedRowsWithoutAwarding) {
  DealRanks({});
  for (int p = 11; p <= 28; ++p) DealtDeck[p]->InTree = false;  // rows 5 to 7 empty
  vl::game.ScoreTotal = 21800;
  vl::game.HandsAllowed = 3;
  vl::game.FreeHandsWon = 2;
  Hand.RedrawMode = true;
  for (int screen_row : {1, 4, 7, 10, 13, 16, 19}) vl::RowBonus(screen_row);
  EXPECT_EQ(vl::game.ScoreTotal, 21800);
  EXPECT_EQ(vl::game.HandsAllowed, 3);
  EXPECT_EQ(vl::game.FreeHandsWon, 2);
  EXPECT_EQ(Shown(20, 36, 39), Banner("1 0 0 0"));
  EXPECT_EQ(Shown(17, 36, 39), Banner("2 0 0 0"));
  EXPECT_EQ(Shown(14, 36, 39), Banner("3 0 0 0"));
  EXPECT_EQ(Shown(11, 36, 39), std::string(39, ' '));
}

TEST_F(ScoringTest, RedrawOfAClearedTreeShowsTheFreeGamesAndTheWinAgain) {
  DealRanks({});
  for (int p = 1; p <= 28; ++p) DealtDeck[p]->InTree = false;
  vl::game.HandsWon = 1;
  Hand.RedrawMode = true;
  for (int screen_row : {1, 4, 7, 10, 13, 16, 19}) vl::RowBonus(screen_row);
  EXPECT_EQ(vl::game.HandsWon, 1);
  EXPECT_EQ(Shown(3, 47, 17), "F r e e   G a m e");
  EXPECT_EQ(Shown(6, 47, 17), "F r e e   G a m e");
  EXPECT_EQ(Shown(1, 47, 15), "Y O U   W I N !");
}

// Position 22 is still in the bottom row, so the row bonus sends nothing and the score stays at 0.
TEST_F(ScoringTest, ARowWithACardLeftShowsAndAwardsNothing) {
  DealRanks({});
  for (int p = 23; p <= 28; ++p) DealtDeck[p]->InTree = false;
  TakeSent();
  vl::RowBonus(19);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(vl::game.ScoreTotal, 0);
}

// The total adds 100 for the card, plus 1000 when the play empties the bottom row. From kMost -
// 5000 it ends at kMost - 3900. Any sum past the 32-bit maximum stops at kMost: from kMost - 50,
// adding 100 would pass it, and from kMost - 1050, adding 1100 would pass it by 50.
TEST_F(ScoringTest, AHugeTotalStopsAtTheLargestCountInsteadOfWrapping) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t before;
    bool empties_bottom_row;  // the play also earns the 1000 bonus
    std::int32_t after;
  };
  const Case cases[] = {
      {kMost - 5000, true, kMost - 3900},
      {kMost - 100, false, kMost},
      {kMost - 50, false, kMost},
      {kMost - 1050, true, kMost},  // last: its score box is checked below
  };
  for (const auto& c : cases) {
    DealClearableHand();  // position 22 fits the pile
    // The hand state is reset between cases, so each play starts from the same pile and cursor.
    Hand = vl::HandState{};
    if (c.empties_bottom_row) TakeFromTree({23, 24, 25, 26, 27, 28});
    vl::game.ScoreTotal = c.before;
    vl::PlayCard();
    EXPECT_EQ(vl::game.ScoreTotal, c.after) << c.before;
  }
  EXPECT_EQ(Shown(11, 14, 16), "   2,147,483,647");
}

}  // namespace
