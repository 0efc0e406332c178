// Finding, adding and saving the caller's record, and the once-a-day rule.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/game/game_fixture.h"
#include "support/game/score_files.h"
#include "support/platform/processes.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/player_file.h"

using score_files::Field;
using score_files::Player;
using score_files::ReadPlayers;
using score_files::WritePlayers;

namespace {

class PlayerFileTest : public FreshGameTest {
 protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    krv::visit.UserName = "JOHN SMITH";
    vl::game.HandsPerDay = 3;
    vl::game.Today = 12;  // the fixture's clock: 12-12-2026
  }
  static std::string Marks(const std::string& first) { return first + std::string(31 - first.size(), 'O'); }
};

TEST_F(PlayerFileTest, FirstCallerCreatesTheFileAndOpensTheDay) {
  vl::LoadRecord();
  EXPECT_EQ(vl::game.RecordNumber, 1);
  EXPECT_TRUE(vl::game.PlayAllowed);
  EXPECT_EQ(vl::game.DaysPlayed, 1);
  EXPECT_EQ(vl::game.HandsAllowed, 3);
  EXPECT_EQ(vl::game.LastPlayed, "12-12-2026");
  EXPECT_EQ(vl::game.DayMarks, Marks("OOOOOOOOOOOX"));
  EXPECT_EQ(vl::game.MissedDays, 11);

  auto stored = ReadPlayers();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].PlayerName, Field("JOHN SMITH", 30));
  // The record holds the caller as the visit stands from the start, so a
  // door killed before its first save leaves the day counted.
  EXPECT_EQ(stored[0].DaysPlayed, 1);
  EXPECT_EQ(stored[0].HandsLeft, 3);
  EXPECT_EQ(stored[0].LastPlayed, "12-12-2026");
  EXPECT_EQ(stored[0].DayMarks, Marks("OOOOOOOOOOOX"));  // the day is spent at once
}

struct DayCase {
  const char* name;
  std::string last_played;
  std::int16_t hands_left;
  std::string marks;
  bool allowed;
  int hands_allowed;
  int days_played;
  bool file_touched;
};

class DailyRule : public PlayerFileTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DailyRule, OpensOrRefusesTheDay) {
  const DayCase& c = GetParam();
  vl::PlayerRecord other = Player("ANN LEE", 500);
  vl::PlayerRecord mine = Player("JOHN SMITH", 900, 4, 1, 0, c.last_played, c.marks);
  mine.HandsLeft = c.hands_left;
  WritePlayers({other, mine});
  const std::string before = ReadFile("VEXALORN.DAT");

  vl::LoadRecord();
  EXPECT_EQ(vl::game.RecordNumber, 2);
  EXPECT_EQ(vl::game.ScoreTotal, 900);
  EXPECT_EQ(vl::game.PlayAllowed, c.allowed);
  EXPECT_EQ(vl::game.HandsAllowed, c.hands_allowed);
  EXPECT_EQ(vl::game.DaysPlayed, c.days_played);

  std::string after = ReadFile("VEXALORN.DAT");
  if (!c.file_touched) {
    EXPECT_EQ(after, before);
  } else {
    // Record 2 as the visit stands, the day opened and counted; nothing else.
    vl::PlayerRecord opened = mine;
    opened.DaysPlayed = static_cast<std::int16_t>(c.days_played);
    opened.HandsLeft = static_cast<std::int16_t>(c.hands_allowed);
    opened.LastPlayed = "12-12-2026";
    opened.DayMarks[11] = 'X';
    EXPECT_EQ(after, before.substr(0, 83) + vl::EncodePlayerRecord(opened));
    EXPECT_EQ(vl::game.LastPlayed, "12-12-2026");
    EXPECT_EQ(vl::game.DayMarks[11], 'X');
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DailyRule,
    ::testing::Values(
        DayCase{"BackTodayWithHandsLeft", "12-12-2026", 2, std::string(11, 'O') + "X" + std::string(19, 'O'),
                true, 2, 4, false},
        DayCase{"BackTodayWithNoHandsLeft", "12-12-2026", 0, std::string(11, 'O') + "X" + std::string(19, 'O'),
                false, 0, 4, false},
        DayCase{"TodayPlayedAheadEarlier", "12-03-2026", 1, std::string(11, 'O') + "X" + std::string(19, 'O'),
                false, 1, 4, false},
        DayCase{"NewDay", "12-10-2026", 0, std::string(31, 'O'), true, 3, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFileTest, MissedDaysCountUpToToday) {
  clock.Set({2026, 12, 5, 9, 0, 0, 0.0});
  vl::game.Today = 5;
  WritePlayers({Player("JOHN SMITH", 100, 2, 0, 0, "12-03-2026", Marks("XOX"))});
  vl::LoadRecord();
  EXPECT_EQ(vl::game.DayMarks.substr(0, 6), "XOXOXO");
  EXPECT_EQ(vl::game.MissedDays, 2);
}

struct NameCase {
  const char* name;
  std::string stored;
  std::string caller;
  int record;  // the record the caller gets
};

class NameMatch : public PlayerFileTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameMatch, SelectsTheFirstRecordWithTheSameName) {
  const NameCase& c = GetParam();
  WritePlayers({Player("SOMEONE ELSE", 1), Player(c.stored, 2), Player(c.stored, 3)});
  krv::visit.UserName = c.caller;
  vl::LoadRecord();
  EXPECT_EQ(vl::game.RecordNumber, c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameMatch,
    ::testing::Values(NameCase{"SameName", "JOHN SMITH", "JOHN SMITH", 2},
                      NameCase{"LetterCase", "John Smith", "JOHN SMITH", 2},
                      NameCase{"TrailingSpaces", "JOHN SMITH", "JOHN SMITH  ", 2},
                      NameCase{"LeadingSpaceIsAnotherName", " JOHN SMITH", "JOHN SMITH", 4},
                      NameCase{"LongNameFindsItsCutRecord", std::string(40, 'Q'), std::string(40, 'Q'), 2},
                      // Stored before names were cleaned; the caller's name
                      // now arrives with the control byte replaced.
                      NameCase{"ControlByteInAnOldRecord", "JOHN\x1bSMITH", "JOHN?SMITH", 2},
                      NameCase{"ShorterName", "JOHN SMIT", "JOHN SMITH", 4},
                      NameCase{"LongerName", "JOHN SMITHS", "JOHN SMITH", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFileTest, NewCallerGoesAfterTheLastWholeRecord) {
  WritePlayers({Player("ANN LEE", 500)});
  WriteFile("VEXALORN.DAT", ReadFile("VEXALORN.DAT") + std::string(40, '\xee'));
  vl::LoadRecord();
  EXPECT_EQ(vl::game.RecordNumber, 2);
  std::string bytes = ReadFile("VEXALORN.DAT");
  EXPECT_EQ(bytes.size(), 166u);
  EXPECT_EQ(vl::DecodePlayerFile(bytes)[1].PlayerName, Field("JOHN SMITH", 30));
}

struct SaveCase {
  const char* name;
  int hands_allowed;
  int hand_number;
  int extra_days;
  int hands_left;
};

class SaveRecordCases : public PlayerFileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRecordCases, WritesTheTotalsIntoTheCallersRecord) {
  const SaveCase& c = GetParam();
  WritePlayers({Player("ANN LEE", 500), Player("JOHN SMITH", 0)});
  const std::string first = ReadFile("VEXALORN.DAT").substr(0, 83);
  vl::game.RecordNumber = 2;
  vl::game.ScoreTotal = 12350;
  vl::game.DaysPlayed = 6;
  vl::game.HandsWon = 2;
  vl::game.FreeHandsWon = 3;
  vl::game.LastPlayed = "12-12-2026";
  vl::game.DayMarks = Marks("XXOXX");
  vl::game.HandsAllowed = c.hands_allowed;
  vl::game.HandNumber = c.hand_number;
  vl::game.ExtraDaysPlayed = c.extra_days;
  vl::SaveRecord();

  std::string bytes = ReadFile("VEXALORN.DAT");
  ASSERT_EQ(bytes.size(), 166u);
  EXPECT_EQ(bytes.substr(0, 83), first);
  vl::PlayerRecord saved = vl::DecodePlayerRecord(bytes.substr(83));
  EXPECT_EQ(saved.PlayerName, Field("JOHN SMITH", 30));
  EXPECT_EQ(saved.ScoreTotal, 12350);
  EXPECT_EQ(saved.DaysPlayed, 6);
  EXPECT_EQ(saved.HandsWon, 2);
  EXPECT_EQ(saved.FreeHandsWon, 3);
  EXPECT_EQ(saved.LastPlayed, "12-12-2026");
  EXPECT_EQ(saved.DayMarks, Marks("XXOXX"));
  EXPECT_EQ(saved.HandsLeft, c.hands_left);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveRecordCases,
                         ::testing::Values(SaveCase{"HandsStillOpen", 3, 1, 0, 2},
                                           SaveCase{"AfterAnExtraDay", 3, 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts loaded near the top of their 16-bit fields and raised in play.
TEST_F(PlayerFileTest, CountsPastTheirFieldsAreSavedAtTheTopNotWrapped) {
  WritePlayers({Player("JOHN SMITH", 0)});
  vl::game.RecordNumber = 1;
  vl::game.DayMarks = Marks("X");
  vl::game.DaysPlayed = 32768;
  vl::game.HandsWon = 40000;
  vl::game.FreeHandsWon = 32768;
  vl::game.HandsAllowed = 32769;
  vl::game.HandNumber = 1;
  vl::SaveRecord();
  const vl::PlayerRecord saved = ReadPlayers()[0];
  EXPECT_EQ(saved.DaysPlayed, 32767);
  EXPECT_EQ(saved.HandsWon, 32767);
  EXPECT_EQ(saved.FreeHandsWon, 32767);
  EXPECT_EQ(saved.HandsLeft, 32767);
}

TEST_F(PlayerFileTest, SaveBeforeAnyRecordWasLoadedDoesNothing) {
  vl::game.RecordNumber = 0;
  vl::SaveRecord();
  EXPECT_FALSE(std::ifstream("VEXALORN.DAT").good());
}

// Several nodes adding new callers at the same moment each get a record of
// their own: nothing is overwritten and no number is taken twice.
TEST_F(PlayerFileTest, NodesAppendingTogetherKeepDistinctRecords) {
  constexpr int kNodes = 6;
  constexpr int kCallersEach = 100;
  const std::vector<int> said = RunNodesTogether(kNodes, [](int node) {
    // Another node's lock: try again shortly, as the door's handler does.
    krv::InstallErrorHook([](int code) {
      if (code != krv::error_code::kPermissionDenied) _exit(3);
      usleep(2000);
    });
    for (int i = 0; i < kCallersEach; ++i) {
      krv::ResetVisitState();
      krv::ResetDoorState();
      vl::ResetGameState();
      krv::visit.MultiNode = true;
      vl::game.HandsPerDay = 1;
      vl::game.Today = 12;
      krv::visit.UserName = "NODE " + std::to_string(node) + " CALLER " + std::to_string(i);
      vl::LoadRecord();
    }
    return 0;
  });
  EXPECT_EQ(said, std::vector<int>(kNodes, 0)) << "every node loads all its callers";

  auto stored = ReadPlayers();
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(kNodes * kCallersEach));
  std::set<std::string> names;
  for (const auto& p : stored) names.insert(p.PlayerName);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kNodes * kCallersEach));
}

}  // namespace
