// The door killed at each operation that changes a file during a visit (the
// day's maintenance, with the month's roll-over on the first day of a month,
// the caller's record, the record update at exit, the bulletins and the
// log), then the next visits that day and the next: whatever point the kill
// hit, no record is lost or doubled, last month's table is gone, the
// champions are as one whole run makes them, and nothing left behind holds
// the next callers up.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "krv_lib/platform/files.h"
#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"
#include "support/game/score_files.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/record_fields.h"

namespace {

constexpr char kPrompt[] = "Press any key to continue...";
constexpr char kMenu[] = "Choose Option";

std::string Name(const std::string& stored) { return vl::record_fields::TrimRight(stored); }

// A caller whose only day of play this month was opened on `last_played`.
vl::PlayerRecord Player(const std::string& name, std::int32_t score, const std::string& last_played) {
  std::string marks(31, 'O');
  marks[static_cast<std::size_t>(std::stoi(last_played.substr(3, 2)) - 1)] = 'X';
  return score_files::Player(name, score, 1, 0, 0, last_played, marks);
}

using score_files::Champion;

struct Arrival {
  std::string name, when;
};

struct Scenario {
  const char* what;
  std::vector<vl::PlayerRecord> players;  // the files before the killed visit
  vl::ChampionRecord champion;
  Arrival killed;               // the visit that is killed
  std::vector<Arrival> then;    // full visits after it, the killed caller's again among them
  vl::ChampionRecord champion_after;
  std::vector<std::string> kept;  // exactly one record each at the end
  std::vector<std::string> gone;  // none at the end
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.what; }

// A caller's visit: the key at the start-up screen, then a hang-up at the
// menu (which updates the record and the bulletins). With `kill_at` the door
// dies at that file operation; `count_to` receives how many there were when
// it lived. True when the visit reached the menu.
bool Visit(const DoorDir& dir, const Arrival& arrival, int kill_at = 0, const std::string& count_to = "") {
  dir.Write("DOOR.SYS", DoorSys(arrival.name, 60, true));
  DoorProcessOptions options = e2e::CallerOptions(dir);
  options.env = e2e::FixedDate(arrival.when);
  options.env["LD_PRELOAD"] += std::string(" ") + VL_KILL_LIBRARY;
  if (kill_at > 0) options.env["VL_KILL_AT"] = std::to_string(kill_at);
  if (!count_to.empty()) options.env["VL_FILE_OPS"] = count_to;
  DoorProcess door(options);
  bool at_menu = false;
  if (door.WaitForText(kPrompt)) {
    WaitUntilQuiet(door);
    door.Send(" ");
    at_menu = door.WaitForText(kMenu);
  }
  door.HangUp();
  const int status = door.WaitExit(10);
  if (kill_at == 0) {
    EXPECT_EQ(status, 0) << arrival.name << " " << e2e::Explain(door);
    EXPECT_TRUE(at_menu) << arrival.name << " was held up: " << e2e::Explain(door);
  }
  return at_menu;
}

void ExpectFilesWhole(const DoorDir& dir, const Scenario& s) {
  const std::string bytes = dir.Read("VEXALORN.DAT");
  EXPECT_EQ(bytes.size() % vl::kPlayerRecordSize, 0u) << "a torn record";
  std::map<std::string, int> records;
  for (const vl::PlayerRecord& record : vl::DecodePlayerFile(bytes)) {
    const std::string name = Name(record.PlayerName);
    ++records[name];
    // A record is never without the day it was made or last opened for.
    EXPECT_EQ(record.DayMarks[static_cast<std::size_t>(std::stoi(record.LastPlayed.substr(3, 2)) - 1)], 'X')
        << name;
  }
  for (const std::string& name : s.kept) EXPECT_EQ(records[name], 1) << name;
  for (const std::string& name : s.gone) EXPECT_EQ(records.count(name), 0u) << name << " of last month kept";

  EXPECT_EQ(vl::EncodeChampionRecord(vl::DecodeChampionRecord(dir.Read("VEXALORN.CHP"))),
            vl::EncodeChampionRecord(s.champion_after));
  for (const char* leftover : {"VEXALORN.NEW", "VEXALORN.TMP", "VEXALORN.ERR"})
    EXPECT_FALSE(dir.Exists(leftover)) << leftover << ": " << dir.Read(leftover);

  // Whole entries only, the full visits' among them.
  const std::vector<std::string> lines = krv::SplitLines(dir.Read("VEXALORN.LOG"));
  ASSERT_EQ(lines.size() % 3, 0u) << dir.Read("VEXALORN.LOG");
  std::vector<std::string> logged;
  for (std::size_t i = 0; i < lines.size(); i += 3) {
    EXPECT_EQ(lines[i], std::string(58, '='));
    EXPECT_EQ(lines[i + 2].substr(11), "Carrier Dropped");
    logged.push_back(lines[i + 1].substr(4, lines[i + 1].find(' ', 4) - 4));
  }
  for (const Arrival& arrival : s.then)
    EXPECT_NE(std::find(logged.begin(), logged.end(), arrival.name), logged.end()) << arrival.name;
}

class KilledVisit : public ::testing::TestWithParam<Scenario> {};

TEST_P(KilledVisit, AtEveryFileOperationLosesNothingAndHoldsNobodyUp) {
  const Scenario& s = GetParam();
  DoorDir dir(StdioConfig({{2, "Y"}}));
  std::string players;
  for (const vl::PlayerRecord& player : s.players) players += vl::EncodePlayerRecord(player);
  auto start_over = [&] {
    for (const char* file : {"VEXALORN.LOG", "VEXALORN.NEW", "VEXALORN.TMP", "VEXALORN.USE", "VEXALORN.ERR",
                             "SCORES.ANS", "SCORES.ASC"})
      std::remove((dir.path + "/" + file).c_str());
    dir.Write("VEXALORN.CHP", vl::EncodeChampionRecord(s.champion));
    dir.Write("VEXALORN.DAT", players);
  };

  start_over();
  ASSERT_TRUE(Visit(dir, s.killed, 0, dir.path + "/OPS"));
  const int operations = std::stoi(dir.Read("OPS"));
  ASSERT_GT(operations, 10) << "the preloaded library saw no file operations";
  RecordProperty("file_operations", operations);

  for (int kill_at = 1; kill_at <= operations; ++kill_at) {
    SCOPED_TRACE("killed at file operation " + std::to_string(kill_at) + " of " + std::to_string(operations));
    start_over();
    Visit(dir, s.killed, kill_at);
    for (const Arrival& arrival : s.then)
      if (!Visit(dir, arrival)) return;
    ExpectFilesWhole(dir, s);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Visits, KilledVisit,
    ::testing::Values(
        // The month's first start: the daily check and the roll-over, and a
        // new caller in the new month's empty table.
        Scenario{"OnTheMonthsFirstDay",
                 {Player("ALICE", 300, "11-20-2026"), Player("BOB", 500, "11-20-2026")},
                 Champion("No Champ", 0, "11-01-2026", "Nobody", 0, 20),
                 {"DAVE", "2026-12-01 10:00:00"},
                 {{"ERIN", "2026-12-01 10:05:00"},
                  {"DAVE", "2026-12-01 10:10:00"},
                  {"FRANK", "2026-12-02 10:00:00"}},
                 Champion("BOB", 500, "12-01-2026", "BOB", 500, 2),
                 {"DAVE", "ERIN", "FRANK"},
                 {"ALICE", "BOB"}},
        // A day later in the month: the all-time check, and a returning
        // caller whose day opens.
        Scenario{"OnALaterDay",
                 {Player("DAVE", 900, "12-01-2026"), Player("ERIN", 1200, "12-01-2026")},
                 Champion("BOB", 500, "12-01-2026", "BOB", 500, 1),
                 {"DAVE", "2026-12-02 10:00:00"},
                 {{"ERIN", "2026-12-02 10:05:00"},
                  {"DAVE", "2026-12-02 10:10:00"},
                  {"FRANK", "2026-12-03 10:00:00"}},
                 Champion("BOB", 500, "12-01-2026", "ERIN", 1200, 3),
                 {"DAVE", "ERIN", "FRANK"},
                 {}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
