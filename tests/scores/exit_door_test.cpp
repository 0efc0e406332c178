// The record update at exit and the two score bulletins.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/game/game_fixture.h"
#include "support/game/score_files.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/bulletins.h"
#include "vexalorn/scores/exit_door.h"

using score_files::Field;
using score_files::Player;

namespace {

const std::string kEsc = "\x1b";

vl::ChampionRecord FixtureChampion() {
  return score_files::Champion("ANN LEE", 900, "12-01-2026", "BOB RAY", 1234567, 12);
}

std::vector<vl::PlayerRecord> FixturePlayers() {
  return {Player("CAT MOSS", 12350, 5, 2, 3, "12-12-2026"), Player("DAN OAK", 700, 1, 0, 0, "12-10-2026"),
          Player("EVE PINE", 12350, 4, 1, 12, "12-09-2026")};
}

std::string Rule(char c) { return std::string(78, c); }

// The bulletins of FixtureChampion and FixturePlayers, written out by hand.
const std::string kPlainBulletin =
    "\x0c\r\n" +
    std::string(28, ' ') + "- Vexa-Lorn Score Card -\r\n" +
    Rule('\xdf') + "\r\n" +
    std::string(18, ' ') + "All Time Champion is BOB RAY with 1,234,567\r\n" +
    "     " + std::string(70, '\xc4') + "\r\n" +
    std::string(20, ' ') + "Last Months Champion is ANN LEE with 900\r\n" +
    Rule('\xcd') + "\r\n" +
    "  Rank       Players              Total        Last      Days    Hands   Free \r\n"
    "   ##         Name                Score       Played    Played    Won    Hands\r\n" +
    Rule('\xcd') + "\r\n" +
    "   1. CAT MOSS                    12,350    12-12-2026     5       2       3\r\n"
    "   2. EVE PINE                    12,350    12-09-2026     4       1      12\r\n"
    "   3. DAN OAK                        700    12-10-2026     1       0       0\r\n" +
    Rule('\xdf') + "\r\n";

const std::string kAnsiBulletin =
    kEsc + "[2J\r\n" +
    kEsc + "[1;37m" + std::string(28, ' ') + "- Vexa-Lorn Score Card -\r\n" +
    kEsc + "[0;34m" + Rule('\xdf') + "\r\n" +
    std::string(18, ' ') + kEsc + "[1;33mAll Time Champion " + kEsc + "[1;31mis " + kEsc + "[1;36mBOB RAY" +
    kEsc + "[1;31m with " + kEsc + "[1;36m1,234,567\r\n" +
    kEsc + "[0;34m     " + std::string(70, '\xc4') + "\r\n" +
    std::string(20, ' ') + kEsc + "[1;33mLast Months Champion " + kEsc + "[1;31mis " + kEsc + "[1;36mANN LEE" +
    kEsc + "[1;31m with " + kEsc + "[1;36m900\r\n" +
    kEsc + "[0;34m" + Rule('\xcd') + "\r\n" +
    kEsc + "[1;33m  Rank       Players              Total        Last      Days    Hands   Free \r\n" +
    kEsc + "[1;33m   ##         Name                Score       Played    Played    Won    Hands\r\n" +
    kEsc + "[0;34m" + Rule('\xcd') + "\r\n" +
    kEsc + "[1;37m   1. " + kEsc + "[1;36mCAT MOSS             " + kEsc + "[1;37m       12,350" + kEsc +
    "[0;31m    12-12-2026" + kEsc + "[1;33m     5" + kEsc + "[1;37m       2" + kEsc + "[1;37m       3\r\n" +
    kEsc + "[1;37m   2. " + kEsc + "[1;36mEVE PINE             " + kEsc + "[1;37m       12,350" + kEsc +
    "[0;31m    12-09-2026" + kEsc + "[1;33m     4" + kEsc + "[1;37m       1" + kEsc + "[1;37m      12\r\n" +
    kEsc + "[1;37m   3. " + kEsc + "[1;36mDAN OAK              " + kEsc + "[1;37m          700" + kEsc +
    "[0;31m    12-10-2026" + kEsc + "[1;33m     1" + kEsc + "[1;37m       0" + kEsc + "[1;37m       0\r\n" +
    kEsc + "[0;34m" + Rule('\xdf') + "\r\n" +
    kEsc + "[0m\r\n";

std::set<std::string> DirectoryEntries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

TEST(Bulletins, MatchTheHandWrittenFiles) {
  vl::BulletinTexts texts = vl::BuildBulletins(FixtureChampion(), FixturePlayers());
  EXPECT_EQ(texts.plain, kPlainBulletin);
  EXPECT_EQ(texts.ansi, kAnsiBulletin);
}

TEST(Bulletins, ShowTheTopTenOnly) {
  std::vector<vl::PlayerRecord> players;
  for (int i = 1; i <= 11; ++i) players.push_back(Player("P" + std::to_string(i), 1000 - i));
  const std::string plain = vl::BuildBulletins(FixtureChampion(), players).plain;
  EXPECT_NE(plain.find("\r\n   7. P7 "), std::string::npos);
  EXPECT_NE(plain.find("\r\n  10. P10 "), std::string::npos);
  EXPECT_EQ(plain.find("P11"), std::string::npos);
}

TEST(Bulletins, ControlBytesInStoredNamesShowAsQuestionMarks) {
  const vl::ChampionRecord champion = score_files::Champion("A\x9b" "B", 0, "12-01-2026", "BOB\x1b[2J", 7, 12);
  const vl::BulletinTexts texts = vl::BuildBulletins(champion, {Player("EVE\x07\x7f", 10)});
  EXPECT_NE(texts.plain.find("All Time Champion is BOB?[2J with 7\r\n"), std::string::npos);
  EXPECT_NE(texts.plain.find("Last Months Champion is A?B with 0\r\n"), std::string::npos);
  EXPECT_NE(texts.plain.find("   1. EVE??    "), std::string::npos);
  EXPECT_EQ(texts.plain.find('\x1b'), std::string::npos);
  EXPECT_EQ(texts.ansi.find(kEsc + "[2J", 1), std::string::npos) << "only the file's own clear-screen";
  for (const std::string* text : {&texts.plain, &texts.ansi})
    for (char c : {'\x07', '\x7f', '\x9b'}) EXPECT_EQ(text->find(c), std::string::npos) << int(c);
}

class BulletinFiles : public FreshGameTest {
 protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    score_files::WriteChampion(FixtureChampion());
    score_files::WritePlayers(FixturePlayers());
  }
};

TEST_F(BulletinFiles, BothPathsWriteBothFilesWhole) {
  krv::door.AnsiBulletinPath = dir + "/SCORES.ANS";
  krv::door.AsciiBulletinPath = dir + "/SCORES.ASC";
  WriteFile("SCORES.ASC", std::string(5000, 'x'));  // an old, longer bulletin
  vl::WriteBulletins();
  EXPECT_EQ(ReadFile("SCORES.ANS"), kAnsiBulletin);
  EXPECT_EQ(ReadFile("SCORES.ASC"), kPlainBulletin);
  EXPECT_EQ(DirectoryEntries(dir),
            (std::set<std::string>{"SCORES.ANS", "SCORES.ASC", "VEXALORN.CHP", "VEXALORN.DAT"}));
}

TEST_F(BulletinFiles, OnePathAloneWritesNothing) {
  for (bool ansi_only : {true, false}) {
    krv::door.AnsiBulletinPath = ansi_only ? dir + "/SCORES.ANS" : "";
    krv::door.AsciiBulletinPath = ansi_only ? "" : dir + "/SCORES.ASC";
    vl::WriteBulletins();
    EXPECT_EQ(DirectoryEntries(dir).size(), 2u) << ansi_only;
  }
}

TEST_F(BulletinFiles, MissingDirectoryIsPathNotFound) {
  krv::door.AnsiBulletinPath = dir + "/NO/SUCH/SCORES.ANS";
  krv::door.AsciiBulletinPath = dir + "/SCORES.ASC";
  try {
    vl::WriteBulletins();
    ADD_FAILURE() << "no error raised";
  } catch (const krv::UnhandledError& e) {
    EXPECT_EQ(e.code, krv::error_code::kPathNotFound);
  }
}

// The visit is logged first, then the failure reported as any other.
TEST_F(BulletinFiles, BulletinThatCannotBeWrittenStillLeavesTheLogEntry) {
  krv::InstallDoorErrorHandler();
  krv::door.AnsiBulletinPath = dir + "/NO/SUCH/SCORES.ANS";
  krv::door.AsciiBulletinPath = dir + "/SCORES.ASC";
  krv::door.LogSwitch = "LOG";
  krv::visit.UserName = "DAN OAK";
  vl::game.RecordNumber = 2;
  vl::game.ScoreTotal = 99999;
  vl::game.LastPlayed = "12-12-2026";
  EXPECT_TRUE(Ends([] { vl::ExitDoor(krv::ExitReason::kNormal); }));
  EXPECT_EQ(score_files::ReadPlayers()[1].ScoreTotal, 99999);
  EXPECT_NE(ReadFile("VEXALORN.LOG").find("OUT: 12:00 Normal Exit\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 76 on 12-12-2026 at 12:00:00\r\n");
  TakeSent();
  EXPECT_NE(caller_screen.Dump().find("Please notify SYSOP"), std::string::npos) << caller_screen.Dump();
}

struct ExitCase {
  int reason;
  bool updates;      // record saved and bulletins written
  bool clears;       // the screen is cleared first
};

class ExitDoorCases : public BulletinFiles, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDoorCases, FollowTheReason) {
  const ExitCase& c = GetParam();
  krv::door.AnsiBulletinPath = dir + "/SCORES.ANS";
  krv::door.AsciiBulletinPath = dir + "/SCORES.ASC";
  krv::door.DoorName = "VEXA-LORN";
  krv::door.BbsName = "TEST BBS";
  krv::door.LogSwitch = "LOG";
  krv::visit.UserName = "DAN OAK";
  vl::game.RecordNumber = 2;
  vl::game.ScoreTotal = 99999;
  vl::game.LastPlayed = "12-12-2026";
  vl::game.DayMarks = std::string(31, 'O');

  EXPECT_TRUE(Ends([&c] { vl::ExitDoor(static_cast<krv::ExitReason>(c.reason)); }));
  const std::string sent = TakeSent();
  EXPECT_EQ(sent.find(kEsc + "[2J") != std::string::npos, c.clears);
  EXPECT_EQ(sent.find("Updating ") != std::string::npos, c.updates);
  EXPECT_EQ(caller_screen.Text(3, 1, 52), "Closing the VEXA-LORN Door and Returning to TEST BBS");
  EXPECT_EQ(caller_screen.Text(5, 1, 14), "Please Wait...");
  EXPECT_EQ(score_files::ReadPlayers()[1].ScoreTotal, c.updates ? 99999 : 700);
  EXPECT_EQ(access("SCORES.ANS", F_OK) == 0, c.updates);
  EXPECT_EQ(access("SCORES.ASC", F_OK) == 0, c.updates);
  const std::string log = ReadFile("VEXALORN.LOG");
  EXPECT_NE(log.find(std::string(krv::ExitReasonText(static_cast<krv::ExitReason>(c.reason))) + "\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Reasons, ExitDoorCases,
                         ::testing::Values(ExitCase{2, false, true}, ExitCase{3, false, true},
                                           ExitCase{4, true, true}, ExitCase{7, true, true},
                                           ExitCase{8, true, false}, ExitCase{99, true, true}),
                         [](const auto& info) { return "Reason" + std::to_string(info.param.reason); });

TEST(ExitReasonText, MaintenanceLockTimeout) {
  EXPECT_EQ(krv::ExitReasonText(krv::ExitReason::kMaintenanceLockTimedOut), "Maintenance Lock Timed Out");
}

// A carrier lost during start-up reaches the exit before anything was
// loaded: nothing is written, nothing is created.
TEST_F(FreshGameTest, ExitBeforeAnythingWasLoadedTouchesNoFiles) {
  krv::door.AnsiBulletinPath = dir + "/SCORES.ANS";
  krv::door.AsciiBulletinPath = dir + "/SCORES.ASC";
  EXPECT_TRUE(Ends([] { vl::ExitDoor(krv::ExitReason::kCarrierDropped); }));
  EXPECT_TRUE(DirectoryEntries(dir).empty());
}

}  // namespace
