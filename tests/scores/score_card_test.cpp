// The score card's pages and the game-over screen, as the caller sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "krv_lib/terminal/visit_state.h"
#include "support/game/game_fixture.h"
#include "support/game/score_files.h"
#include "support/platform/text.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/score_card.h"

using score_files::Field;
using score_files::Player;

namespace {

class ScoreCardTest : public FreshGameTest {
 protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    vl::Champion() = score_files::Champion("No Champ", 0, "12-01-2026", "Nobody", 0, 12);
  }
  // Players named P01, P02, ... with the given totals, in record order.
  static void WriteTotals(const std::vector<int>& totals) {
    std::vector<vl::PlayerRecord> players;
    for (std::size_t i = 0; i < totals.size(); ++i) {
      std::string name = (i < 9 ? "P0" : "P") + std::to_string(i + 1);
      players.push_back(Player(name, totals[i]));
    }
    score_files::WritePlayers(players);
  }
  static std::vector<int> Descending(int count) {
    std::vector<int> totals;
    for (int i = count; i >= 1; --i) totals.push_back(i * 100);
    return totals;
  }
  std::string Row(int row, int count = 25) { return caller_screen.Text(row, 1, count); }
};

TEST_F(ScoreCardTest, OnePageRanksByTotalWithTiesInRecordOrder) {
  std::vector<vl::PlayerRecord> players = {
      Player("P01", 500), Player("P02", 1234567, 3, 2, 1, "12-11-2026"), Player("P03", 500), Player("P04", 900)};
  for (int i = 5; i <= 10; ++i) players.push_back(Player((i < 10 ? "P0" : "P") + std::to_string(i), i));
  score_files::WritePlayers(players);
  CallerTypes({"x"});
  EXPECT_FALSE(Ends([] { vl::ShowScoreCard(false); }));
  const std::string sent = TakeSent();
  EXPECT_EQ(Occurrences(sent, "ontinue   "), 0);
  EXPECT_EQ(Occurrences(sent, "Press any key to continue..."), 1);

  EXPECT_EQ(caller_screen.Text(1, 28, 24), "- Vexa-Lorn Score Card -");
  // A new champion file's lines, centred.
  EXPECT_EQ(caller_screen.Text(3, 22, 35), " All Time Champion is Nobody with 0");
  EXPECT_EQ(caller_screen.Text(5, 19, 40), " Last Months Champion is No Champ with 0");
  EXPECT_EQ(caller_screen.Text(10, 1, 76), "  1. " + Field("P02", 21) + "     1,234,567    12-11-2026     3       2       1");
  EXPECT_EQ(Row(11), "  2. " + Field("P04", 20));
  EXPECT_EQ(Row(12), "  3. " + Field("P01", 20));
  EXPECT_EQ(Row(13), "  4. " + Field("P03", 20));
  EXPECT_EQ(Row(19), " 10. " + Field("P05", 20));
  EXPECT_EQ(caller_screen.Text(21, 26, 28), std::string(28, ' '));  // the prompt is gone again
}

// Names stored before names were cleaned, in the table and as champions.
TEST_F(ScoreCardTest, ControlBytesInStoredNamesShowAsQuestionMarks) {
  vl::Champion() = score_files::Champion("A\x9b" "B", 0, "12-01-2026", "BOB\x1b[2J", 7, 12);
  score_files::WritePlayers({Player("EVE\x07\x7f", 10)});
  CallerTypes({"x"});
  vl::ShowScoreCard(false);
  const std::string sent = TakeSent();
  EXPECT_EQ(sent.find('\x07'), std::string::npos);
  EXPECT_EQ(sent.find('\x7f'), std::string::npos);
  EXPECT_EQ(sent.find('\x9b'), std::string::npos);
  EXPECT_NE(caller_screen.Text(3, 1, 80).find("is BOB?[2J with 7"), std::string::npos);
  EXPECT_NE(caller_screen.Text(5, 1, 80).find("is A?B with 0"), std::string::npos);
  EXPECT_EQ(Row(10, 11), "  1. EVE?? ");
}

TEST_F(ScoreCardTest, CallersLatestTotalsAreSavedBeforeRanking) {
  WriteTotals({300, 200});
  krv::visit.UserName = "P02";
  vl::game.RecordNumber = 2;
  vl::game.ScoreTotal = 5000;
  vl::game.DayMarks = std::string(31, 'O');
  CallerTypes({"x"});
  vl::ShowScoreCard(true);
  TakeSent();
  EXPECT_EQ(Row(10), "  1. " + Field("P02", 20));
}

TEST_F(ScoreCardTest, TwentyFivePlayersTakeThreePages) {
  WriteTotals(Descending(25));
  CallerTypes(Keystrokes("cz "));
  EXPECT_FALSE(Ends([] { vl::ShowScoreCard(false); }));
  const std::string sent = TakeSent();
  EXPECT_EQ(Occurrences(sent, "[ ]ontinue   [ ]bort "), 2);

  // Up to the key at the first prompt: ranks 1 to 10 and the prompt.
  CallerScreen first_page;
  first_page.Feed(sent.substr(0, sent.find("\x1b[21;26H" + std::string(28, ' '))));
  EXPECT_EQ(first_page.Text(10, 1, 8), "  1. P01");
  EXPECT_EQ(first_page.Text(19, 1, 8), " 10. P10");
  EXPECT_EQ(first_page.Text(21, 26, 28), "*** [C]ontinue   [A]bort ***");

  EXPECT_EQ(Row(10, 8), " 21. P21");
  EXPECT_EQ(Row(14, 8), " 25. P25");
  EXPECT_EQ(caller_screen.Text(15, 1, 80), std::string(80, ' '));
  EXPECT_EQ(caller_screen.Text(19, 1, 80), std::string(80, ' '));
}

TEST_F(ScoreCardTest, AbortAtAPagePromptReturnsAtOnce) {
  for (const char* key : {"A", "a"}) {
    WriteTotals(Descending(25));
    CallerTypes({key});
    EXPECT_FALSE(Ends([] { vl::ShowScoreCard(false); }));
    const std::string sent = TakeSent();
    EXPECT_EQ(Occurrences(sent, "ontinue   "), 1) << key;
    EXPECT_EQ(Occurrences(sent, "Press any key"), 0) << key;
  }
}

TEST_F(ScoreCardTest, GameOverWithoutTheScoreCard) {
  WriteTotals({100});
  CallerTypes(Keystrokes("xn"));  // a key other than Y or N is passed over
  EXPECT_TRUE(Ends([] { vl::GameOverScreen(); }));
  const std::string sent = TakeSent();
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kNormal);
  EXPECT_FALSE(vl::game.BoardShown);
  EXPECT_NE(sent.find(" G A M E  O V E R "), std::string::npos);
  EXPECT_NE(sent.find("View Score Board"), std::string::npos);
  EXPECT_EQ(sent.find("Score Card"), std::string::npos);
  EXPECT_NE(sent.find("Closing the "), std::string::npos);
}

TEST_F(ScoreCardTest, GameOverWithTheScoreCard) {
  WriteTotals({100});
  CallerTypes(Keystrokes("yk"));
  EXPECT_TRUE(Ends([] { vl::GameOverScreen(); }));
  const std::string sent = TakeSent();
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kNormal);
  EXPECT_NE(sent.find("- Vexa-Lorn Score Card -"), std::string::npos);
  EXPECT_LT(sent.find("Press any key"), sent.find("Closing the "));
}

}  // namespace
