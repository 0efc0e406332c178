// Visits at two nodes of one door directory that share the score files:
// callers one after the other across a month's end, and two callers who
// arrive at the same moment on the first day of a month.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "krv_lib/platform/files.h"
#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/record_fields.h"

namespace {

using e2e::Explain;

constexpr char kPlayerFile[] = "VEXALORN.DAT";
constexpr char kChampionFile[] = "VEXALORN.CHP";
constexpr char kLockFile[] = "VEXALORN.TMP";

// Node n: multi-node operation, its own drop file in nodeN/, one hand a day
// and no extra days, so ending the hand ends the game.
std::vector<std::string> NodeConfig(int node) {
  return StdioConfig({{2, "Y"}, {6, "node" + std::to_string(node) + "/"}, {11, "1"}, {12, "0"}});
}

std::string ConfigFileName(int node) { return "NODE" + std::to_string(node) + ".CFG"; }

std::string Name(const std::string& stored) { return vl::record_fields::TrimRight(stored); }

std::vector<vl::PlayerRecord> PlayerRecords(const DoorDir& dir) {
  const std::string bytes = dir.Read(kPlayerFile);
  EXPECT_EQ(bytes.size() % vl::kPlayerRecordSize, 0u) << "a torn record in the player file";
  return vl::DecodePlayerFile(bytes);
}

vl::ChampionRecord ChampionRecord(const DoorDir& dir) {
  const std::string bytes = dir.Read(kChampionFile);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(vl::kChampionRecordSize));
  return vl::DecodeChampionRecord(bytes);
}

// A caller whose only day of play this month is `day`, opened on `date`.
void ExpectOnlyDayPlayed(const vl::PlayerRecord& record, const std::string& date, int day) {
  SCOPED_TRACE(Name(record.PlayerName));
  EXPECT_EQ(record.LastPlayed, date);
  EXPECT_EQ(record.DayMarks, std::string(day - 1, 'O') + "X" + std::string(31 - day, 'O'));
}

class MultiNodeVisit : public ::testing::Test {
 protected:
  // The door directory's own VEXALORN.CFG is not used: each node names its
  // configuration file on the command line, as a BBS with a door per node does.
  MultiNodeVisit() : dir_(NodeConfig(1)) {
    for (int node : {1, 2}) {
      std::filesystem::create_directory(dir_.path + "/node" + std::to_string(node));
      dir_.WriteConfig(NodeConfig(node), ConfigFileName(node));
    }
  }

  // A caller arriving at `node` with the clock at `when`.
  std::unique_ptr<DoorProcess> Arrive(int node, const std::string& name, const std::string& when) {
    dir_.Write("node" + std::to_string(node) + "/DOOR.SYS", DoorSys(name, 60, true));
    DoorProcessOptions options = e2e::CallerOptions(dir_);
    options.args = {ConfigFileName(node)};
    options.env = e2e::FixedDate(when);
    return std::make_unique<DoorProcess>(options);
  }

  // DAVE at node 1 and ERIN at node 2 start together on the 1st of December,
  // each plays a hand and leaves.
  void TwoCallersTogether();

  DoorDir dir_;
};

// From the hand's board: ends the hand, which ends the game, and leaves.
void EndHandAndLeave(DoorProcess& door) {
  ASSERT_TRUE(PressFor(door, "D", "0 Hands Remaining")) << Explain(door);
  ASSERT_TRUE(PressFor(door, "Q", "G A M E  O V E R")) << Explain(door);
  SendWhenQuiet(door, "N");
  ASSERT_EQ(door.WaitExit(5), 0) << Explain(door);
}

TEST_F(MultiNodeVisit, NextMonthsFirstCallerNamesLastMonthsBestAndStartsAnEmptyTable) {
  {
    std::unique_ptr<DoorProcess> alice = Arrive(1, "Alice", "2026-11-20 10:00:00");
    ASSERT_TRUE(e2e::ReachMenu(*alice, true)) << Explain(*alice);
    ASSERT_TRUE(PressFor(*alice, "1", "] - Play Card")) << Explain(*alice);
    ASSERT_NO_FATAL_FAILURE(EndHandAndLeave(*alice));
  }
  std::vector<vl::PlayerRecord> records = PlayerRecords(dir_);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Name(records[0].PlayerName), "ALICE");
  EXPECT_EQ(records[0].ScoreTotal, 0);
  EXPECT_EQ(records[0].DaysPlayed, 1);
  EXPECT_EQ(records[0].HandsLeft, 0);
  ExpectOnlyDayPlayed(records[0], "11-20-2026", 20);

  // The second record outscores the first, so taking the first record or
  // the last caller as the month's best would show.
  {
    std::unique_ptr<DoorProcess> bob = Arrive(2, "Bob", "2026-11-20 10:00:00");
    ASSERT_TRUE(e2e::ReachMenu(*bob, true)) << Explain(*bob);
    ASSERT_TRUE(PressFor(*bob, "1", "] - Play Card")) << Explain(*bob);
    int played = -1;
    ASSERT_TRUE(e2e::ScoreFirstCard(*bob, played))
        << (played < 0 ? "no bottom-row card fitted any stock card\n" : "") << Explain(*bob);
    ASSERT_NO_FATAL_FAILURE(EndHandAndLeave(*bob));
  }
  records = PlayerRecords(dir_);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Name(records[0].PlayerName), "ALICE");
  EXPECT_EQ(records[0].ScoreTotal, 0);
  EXPECT_EQ(Name(records[1].PlayerName), "BOB");
  EXPECT_EQ(records[1].ScoreTotal, 100);
  ExpectOnlyDayPlayed(records[1], "11-20-2026", 20);
  const vl::ChampionRecord november = ChampionRecord(dir_);
  EXPECT_EQ(Name(november.LastChampName), "No Champ");
  EXPECT_EQ(november.RolloverDate, "11-01-2026");
  EXPECT_EQ(november.MaintenanceDay, 20);

  {
    std::unique_ptr<DoorProcess> carol = Arrive(1, "Carol", "2026-12-01 10:00:00");
    ASSERT_TRUE(e2e::ReachMenu(*carol, true)) << Explain(*carol);
    ASSERT_TRUE(PressFor(*carol, "4", "quit before you play?")) << Explain(*carol);
    SendWhenQuiet(*carol, "y");
    ASSERT_EQ(carol->WaitExit(5), 0) << Explain(*carol);
  }
  const vl::ChampionRecord december = ChampionRecord(dir_);
  EXPECT_EQ(Name(december.LastChampName), "BOB");
  EXPECT_EQ(december.LastChampScore, 100);
  EXPECT_EQ(december.LastChampHandsWon, 0);
  EXPECT_EQ(december.RolloverDate, "12-01-2026");
  EXPECT_EQ(Name(december.AllTimeName), "BOB");
  EXPECT_EQ(december.AllTimeScore, 100);
  EXPECT_EQ(december.MaintenanceDay, 1);

  records = PlayerRecords(dir_);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Name(records[0].PlayerName), "CAROL");
  EXPECT_EQ(records[0].ScoreTotal, 0);
  ExpectOnlyDayPlayed(records[0], "12-01-2026", 1);
  EXPECT_FALSE(dir_.Exists(kLockFile));
}

// Both doors wait for their first key; the keys go out together so that
// both run the day's start at the same time. A key sent before a door waits
// is lost, so a door that does not move on gets it again.
bool ReachMenusTogether(DoorProcess& a, DoorProcess& b) {
  const char kPrompt[] = "Press any key to continue...";
  if (!a.WaitForText(kPrompt) || !b.WaitForText(kPrompt)) return false;
  WaitUntilQuiet(a);
  WaitUntilQuiet(b);
  auto at_menu = [](DoorProcess& door) {
    return door.screen().Dump().find("Choose Option") != std::string::npos;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (DoorProcess* door : {&a, &b})
      if (!at_menu(*door)) door->Send(" ");
    // The lock wait of the node that does not run the day's maintenance is
    // counted in seconds.
    a.WaitForText("Choose Option", 4);
    b.WaitForText("Choose Option", 4);
    if (at_menu(a) && at_menu(b)) return true;
    WaitUntilQuiet(a);
    WaitUntilQuiet(b);
  }
  return false;
}

// The log's lines without their CR LF ends.
std::vector<std::string> LogLines(const DoorDir& dir) {
  std::vector<std::string> lines = krv::SplitLines(dir.Read("VEXALORN.LOG"));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The champion file as November's maintenance on the 20th left it.
vl::ChampionRecord NovemberChampion() {
  vl::ChampionRecord record;
  record.LastChampName = "No Champ";
  record.RolloverDate = "11-01-2026";
  record.AllTimeName = "Nobody";
  record.MaintenanceDay = 20;
  return record;
}

// ... and after December's roll-over, which named November's best.
vl::ChampionRecord DecemberChampion() {
  vl::ChampionRecord record;
  record.LastChampName = "ALICE";
  record.LastChampScore = 300;
  record.RolloverDate = "12-01-2026";
  record.AllTimeName = "ALICE";
  record.AllTimeScore = 300;
  record.MaintenanceDay = 1;
  return record;
}

vl::PlayerRecord NovembersBest() {
  vl::PlayerRecord record;
  record.PlayerName = "ALICE";
  record.ScoreTotal = 300;
  record.DaysPlayed = 1;
  record.LastPlayed = "11-20-2026";
  record.DayMarks = std::string(19, 'O') + "X" + std::string(11, 'O');
  return record;
}

TEST_F(MultiNodeVisit, TwoNewCallersArrivingTogetherOnTheFirstGetOneRecordEach) {
  struct Case {
    const char* what;
    vl::ChampionRecord champion;
    std::vector<vl::PlayerRecord> players;
  };
  const Case cases[] = {
      // One node rolls the month over while the other waits for it; a second
      // roll-over would wipe the record of the first caller.
      {"November's table still stands", NovemberChampion(), {NovembersBest()}},
      // The day's maintenance already ran: both go straight to looking for
      // their name and appending a record.
      {"December's table is empty", DecemberChampion(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write(kChampionFile, vl::EncodeChampionRecord(c.champion));
    std::string players;
    for (const vl::PlayerRecord& player : c.players) players += vl::EncodePlayerRecord(player);
    dir_.Write(kPlayerFile, players);
    std::filesystem::remove(dir_.path + "/VEXALORN.LOG");
    ASSERT_NO_FATAL_FAILURE(TwoCallersTogether());
  }
}

void MultiNodeVisit::TwoCallersTogether() {
  std::unique_ptr<DoorProcess> dave = Arrive(1, "Dave", "2026-12-01 10:00:00");
  std::unique_ptr<DoorProcess> erin = Arrive(2, "Erin", "2026-12-01 10:00:00");
  ASSERT_TRUE(ReachMenusTogether(*dave, *erin)) << Explain(*dave) << Explain(*erin);
  // Played side by side, so each one's saves fall between the other's.
  for (DoorProcess* door : {dave.get(), erin.get()})
    ASSERT_TRUE(PressFor(*door, "1", "] - Play Card")) << Explain(*door);
  for (DoorProcess* door : {dave.get(), erin.get()})
    ASSERT_NO_FATAL_FAILURE(EndHandAndLeave(*door));

  const std::vector<vl::PlayerRecord> records = PlayerRecords(dir_);
  ASSERT_EQ(records.size(), 2u) << "a caller's record was lost, doubled or wiped by a second roll-over";
  std::vector<std::string> names = {Name(records[0].PlayerName), Name(records[1].PlayerName)};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DAVE", "ERIN"}));
  for (const vl::PlayerRecord& record : records) {
    ExpectOnlyDayPlayed(record, "12-01-2026", 1);
    EXPECT_EQ(record.DaysPlayed, 1);
    EXPECT_EQ(record.HandsLeft, 0);
  }

  const vl::ChampionRecord champion = ChampionRecord(dir_);
  EXPECT_EQ(vl::EncodeChampionRecord(champion), vl::EncodeChampionRecord(DecemberChampion()))
      << "last month's champion " << Name(champion.LastChampName) << " " << champion.LastChampScore
      << ", rolled over " << champion.RolloverDate << ", all-time " << Name(champion.AllTimeName)
      << " " << champion.AllTimeScore << ", maintained on day " << champion.MaintenanceDay;
  EXPECT_FALSE(dir_.Exists(kLockFile));

  // One whole entry per visit, in whichever order they ended.
  const std::vector<std::string> lines = LogLines(dir_);
  ASSERT_EQ(lines.size(), 6u) << dir_.Read("VEXALORN.LOG");
  std::vector<std::string> entries;
  for (size_t i = 0; i < lines.size(); i += 3)
    entries.push_back(lines[i] + "|" + lines[i + 1] + "|" + lines[i + 2]);
  std::sort(entries.begin(), entries.end());
  const std::string rule(58, '=');
  EXPECT_EQ(entries, (std::vector<std::string>{
                         rule + "|IN: DAVE 10:00 12-01-2026 38400 Color|OUT: 10:00 Normal Exit",
                         rule + "|IN: ERIN 10:00 12-01-2026 38400 Color|OUT: 10:00 Normal Exit",
                     }));
}

// The same caller at both nodes at the same moment, round after round: one
// visit gets the menu, the other is told the caller is playing at the other
// node; the caller's record is never doubled and every visit is logged.
TEST_F(MultiNodeVisit, SameCallerAtBothNodesAtOnceGetsInOnce) {
  constexpr int kRounds = 100;
  constexpr char kRefusal[] = "You are already playing on another node.";
  auto settled = [&](DoorProcess& door) {
    return door.WaitFor([&](const CallerScreen& screen) {
      const std::string shown = screen.Dump();
      return shown.find("Choose Option") != std::string::npos || shown.find(kRefusal) != std::string::npos;
    });
  };
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::unique_ptr<DoorProcess> doors[] = {Arrive(1, "Gina", "2026-12-01 10:00:00"),
                                            Arrive(2, "Gina", "2026-12-01 10:00:00")};
    for (auto& door : doors) ASSERT_TRUE(door->WaitForText("Press any key to continue...")) << Explain(*door);
    // Quiet long enough to be waiting for the key; the second has been
    // quiet all the while the first was watched.
    WaitUntilQuiet(*doors[0]);
    WaitUntilQuiet(*doors[1], 0.01);
    for (auto& door : doors) door->Send(" ");
    // Both settled before either leaves: a visit that ended would let the
    // other one in rightly.
    for (auto& door : doors) ASSERT_TRUE(settled(*door)) << Explain(*door);
    int let_in = 0;
    for (auto& door : doors) {
      if (door->screen().Dump().find(kRefusal) != std::string::npos) {
        WaitUntilQuiet(*door, 0.02);
        door->Send(" ");  // read: a key ends the pause (if lost, the pause ends by itself)
      } else {
        ++let_in;
        door->HangUp();
      }
    }
    for (auto& door : doors) ASSERT_EQ(door->WaitExit(10), 0) << Explain(*door);
    ASSERT_EQ(let_in, 1) << "visits let in at once";
  }

  const std::vector<vl::PlayerRecord> records = PlayerRecords(dir_);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Name(records[0].PlayerName), "GINA");
  EXPECT_EQ(records[0].DaysPlayed, 1);
  EXPECT_EQ(records[0].HandsLeft, 1) << "every visit let in left the day's hand";
  const std::vector<std::string> lines = LogLines(dir_);
  ASSERT_EQ(lines.size(), 6u * kRounds);
  int refused = 0, dropped = 0;
  for (std::size_t i = 2; i < lines.size(); i += 3) {
    refused += lines[i] == "OUT: 10:00 Already Playing On Another Node";
    dropped += lines[i] == "OUT: 10:00 Carrier Dropped";
  }
  EXPECT_EQ(refused, kRounds);
  EXPECT_EQ(dropped, kRounds);
}

}  // namespace
