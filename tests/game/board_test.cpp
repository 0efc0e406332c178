#include <string>

#include "support/game/game_fixture.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/hand_loop.h"
#include "vexalorn/game/play.h"

namespace {

using vl::DealtDeck;
using vl::GameStep;
using vl::Hand;

std::string G(int count, int code) { return std::string(static_cast<std::size_t>(count), static_cast<char>(code)); }

class BoardTest : public GameTest {
 protected:
  // A new hand as the caller first sees it.
  void StartNewHand() {
    vl::SeedRandom(1234.5);
    ASSERT_EQ(vl::RunStep(GameStep::BoardStart), GameStep::HandStart);
    ASSERT_EQ(vl::RunStep(GameStep::HandStart), GameStep::KeyLoop);
    TakeSent();
  }

  void ExpectCardAt(int p, int row, int col) {
    const auto& card = *DealtDeck[p];
    EXPECT_EQ(caller_screen.Text(row, col, 5), card.TopLine) << "position " << p;
    EXPECT_EQ(caller_screen.Text(row + 1, col, 5), card.MidLine) << "position " << p;
    EXPECT_EQ(caller_screen.Text(row + 2, col, 5), card.BottomLine) << "position " << p;
    EXPECT_EQ(caller_screen.Background(row, col), 7) << "position " << p;
    EXPECT_EQ(caller_screen.Foreground(row + 1, col + 2) % 8, krv::Number(card.Colour)) << "position " << p;
  }
};

TEST_F(BoardTest, ANewHandShowsTheTreeTriangle) {
  StartNewHand();
  const int left_columns[8][8] = {{},
                                  {53},
                                  {50, 56},
                                  {47, 53, 59},
                                  {44, 50, 56, 62},
                                  {41, 47, 53, 59, 65},
                                  {38, 44, 50, 56, 62, 68},
                                  {35, 41, 47, 53, 59, 65, 71}};
  int p = 1;
  for (int row = 1; row <= 7; ++row) {
    const int top = 1 + 3 * (row - 1);
    for (int k = 0; k < row; ++k, ++p) {
      ExpectCardAt(p, top, left_columns[row][k]);
      if (k + 1 < row) {
        EXPECT_EQ(caller_screen.Text(top, left_columns[row][k] + 5, 1), " ");
      }
    }
  }
  EXPECT_EQ(caller_screen.Text(19, 76, 5), "     ") << "the bottom row ends at column 75";
  EXPECT_EQ(caller_screen.Text(1, 58, 5), "     ");
  ExpectCardAt(29, 18, 20);
  EXPECT_EQ(caller_screen.Text(19, 34, 1), ">");
  EXPECT_EQ(caller_screen.Foreground(19, 34), 10);
}

TEST_F(BoardTest, PanelTextsStandAtTheirPlaces) {
  vl::game.ScoreTotal = 30800;
  vl::game.HandsWon = 4;
  vl::game.FreeHandsWon = 7;
  vl::game.DaysPlayed = 12;
  StartNewHand();
  struct Place {
    int row, col;
    std::string text;
    int fg, bg;
  };
  const Place places[] = {
      {1, 4, G(1, 219) + G(27, 205) + G(1, 219), 9, 0},
      {2, 4, G(1, 219), 9, 0},
      {2, 8, "* V E X A - L O R N *", 12, 0},
      {2, 10, "V", 15, 0},
      {2, 32, G(1, 219), 9, 0},
      {3, 4, G(1, 219) + G(27, 205) + G(1, 219), 9, 0},
      {4, 6, "Name:", 14, 0},
      {4, 12, "ADA LOVELACE", 11, 0},
      {5, 6, "Day :", 14, 0},
      {5, 12, "December 12th ", 11, 0},
      {6, 6, "Playing Hand 1  of 3", 14, 0},
      {6, 19, "1", 11, 0},
      {7, 6, "Hands You Won  : 4", 14, 0},
      {8, 6, "Free Hands Won : 7", 14, 0},
      {9, 6, "Days Played    : 12", 14, 0},
      {10, 6, "Time In: 0   Time Out: 60", 14, 0},
      {11, 6, "Score: ", 12, 0},
      {11, 13, " ", 12, 7},
      {11, 14, "          30,800", 0, 7},
      {11, 30, " ", 12, 7},
      {11, 31, " " + G(1, 219), 9, 0},
      {12, 4, G(1, 219) + G(27, 205) + G(1, 219), 9, 0},
      {13, 6, "[<- 4] Left  [6 ->] Right", 14, 0},
      {13, 7, "<- 4", 12, 0},
      {14, 9, "[Space] - Play Card", 14, 0},
      {14, 10, "Space", 12, 0},
      {15, 9, "[Enter] - Draw Card", 14, 0},
      {16, 6, "[R]edraw  [D]one  [H]elp", 14, 0},
      {16, 7, "R", 12, 0},
      {17, 4, G(1, 219) + G(27, 205) + G(1, 219), 9, 0},
      {18, 6, "Card", 15, 0},
      {18, 12, G(5, 177), 4, 0},
      {18, 27, "Play", 15, 0},
      {19, 6, "--->", 12, 0},
      {19, 27, "<---", 12, 0},
      {20, 6, "Pile", 15, 0},
      {20, 27, "Card", 15, 0},
      {21, 9, "23", 12, 0},
      {21, 12, "Cards Remaining", 14, 0},
      {21, 32, G(1, 219), 9, 0},
      {22, 4, G(1, 219) + G(27, 220) + G(1, 219) + G(46, 220), 9, 0},
  };
  for (const auto& place : places) {
    const int n = static_cast<int>(place.text.size());
    EXPECT_EQ(caller_screen.Text(place.row, place.col, n), place.text) << place.row << "," << place.col;
    EXPECT_EQ(caller_screen.Foreground(place.row, place.col), place.fg) << place.row << "," << place.col;
    EXPECT_EQ(caller_screen.Background(place.row, place.col), place.bg) << place.row << "," << place.col;
  }
  EXPECT_EQ(caller_screen.Text(22, 79, 2), "  ");
  EXPECT_EQ(caller_screen.Text(14, 6, 26), "   [Space] - Play Card    ") << "no progress message left over";
}

TEST_F(BoardTest, ValueFieldForms) {
  struct Case {
    std::int32_t score;
    std::string score_box;
    int stock_left;
    std::string stock;
  };
  const Case cases[] = {
      {0, std::string(15, ' ') + "0", 23, "23"},
      {30800, std::string(10, ' ') + "30,800", 9, " 9"},
      {1234567, std::string(7, ' ') + "1,234,567", 0, " 0"},
      {999, std::string(13, ' ') + "999", 10, "10"},
  };
  for (const auto& c : cases) {
    vl::game.ScoreTotal = c.score;
    Hand.StockLeft = c.stock_left;
    vl::ShowScore();
    vl::ShowCardsLeft();
    EXPECT_EQ(Shown(11, 14, 16), c.score_box);
    EXPECT_EQ(Shown(21, 9, 2), c.stock);
  }
}

TEST_F(BoardTest, LongNameIsCutAndShorterCountersLeaveNoDigitsBehind) {
  krv::visit.UserName = "BARTHOLOMEW CUTHBERT ALOYSIUS";
  vl::DrawBoardFrame();
  vl::ShowPlayerName();
  EXPECT_EQ(Shown(4, 12, 21), "BARTHOLOMEW CUTHBERT" + G(1, 219));
  vl::game.HandNumber = 12;
  vl::game.HandsAllowed = 10;
  vl::game.HandsWon = 10;
  vl::ShowHandCount();
  vl::ShowHandsWon(krv::Colour::kKeep, krv::Colour::kKeep);
  EXPECT_EQ(Shown(6, 19, 9), "12 of 10 ");
  vl::game.HandNumber = 1;
  vl::game.HandsAllowed = 9;
  vl::game.HandsWon = 9;
  vl::ShowHandCount();
  vl::ShowHandsWon(krv::Colour::kKeep, krv::Colour::kKeep);
  EXPECT_EQ(Shown(6, 19, 9), "1  of 9  ");
  EXPECT_EQ(Shown(7, 23, 2), "9 ");
}

TEST_F(BoardTest, RedrawingAHandInProgressKeepsItAsItIs) {
  StartNewHand();
  for (int p : {22, 23, 24, 16}) DealtDeck[p]->InTree = false;
  Hand.PileTop = 16;
  Hand.StockPos = 52;
  Hand.StockLeft = 0;
  Hand.CursorPos = 25;
  Hand.CursorRow = 19;
  Hand.CursorCol = 52;
  std::string dealt;
  for (int p = 1; p <= 52; ++p) dealt += DealtDeck[p]->TopLine + DealtDeck[p]->MidLine;
  const double waited = clock.total_waited();

  Hand.RedrawMode = true;
  vl::game.BoardShown = false;
  vl::RunSteps(GameStep::BoardStart, GameStep::KeyLoop);

  const std::string sent = TakeSent();
  EXPECT_EQ(sent.find("Shuffling"), std::string::npos);
  EXPECT_EQ(clock.total_waited(), waited);
  std::string after;
  for (int p = 1; p <= 52; ++p) after += DealtDeck[p]->TopLine + DealtDeck[p]->MidLine;
  EXPECT_EQ(after, dealt);
  EXPECT_FALSE(Hand.RedrawMode);
  EXPECT_TRUE(vl::game.BoardShown);
  for (int p : {22, 23, 24}) {
    EXPECT_EQ(caller_screen.Text(19, vl::CardLeftColumn(p), 5), "     ") << p;
  }
  EXPECT_EQ(caller_screen.Text(16, 38, 5), "     ");
  ExpectCardAt(17, 16, 44);
  ExpectCardAt(25, 19, 53);
  ExpectCardAt(16, 18, 20);
  EXPECT_EQ(caller_screen.Text(18, 12, 5), "     ");
  EXPECT_EQ(caller_screen.Text(21, 9, 2), " 0");
  EXPECT_EQ(caller_screen.Text(19, 52, 1), ">");
}

}  // namespace
