// The daily maintenance: champion file, all-time check, month roll-over and
// the multi-node lock file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <span>
#include <thread>

#include "krv_lib/platform/error_hook.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/game/game_fixture.h"
#include "support/game/score_files.h"
#include "support/platform/processes.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/maintenance_lock.h"

using score_files::Field;
using score_files::Player;
using score_files::ReadChampion;
using score_files::WriteChampion;
using score_files::WritePlayers;

namespace {

bool Exists(const char* path) { return access(path, F_OK) == 0; }

// Another node's hold on the lock file, as its maker keeps it.
int HoldLockFile() {
  int fd = open("VEXALORN.TMP", O_RDWR | O_CREAT, 0666);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  return fd;
}

void ExpectSameChampion(const vl::ChampionRecord& got, const vl::ChampionRecord& want) {
  EXPECT_EQ(vl::EncodeChampionRecord(got), vl::EncodeChampionRecord(want));
}

class MaintenanceTest : public FreshGameTest {};

TEST_F(MaintenanceTest, FirstStartEverMakesTheChampionFileAndEmptiesTheMonth) {
  WritePlayers({Player("ANN LEE", 5000)});
  vl::DailyMaintenance();
  EXPECT_EQ(vl::game.Today, 12);
  EXPECT_EQ(vl::game.PlayDay, 12);
  EXPECT_FALSE(Exists("VEXALORN.DAT"));
  vl::ChampionRecord want = score_files::Champion("No Champ", 0, "12-01-2026", "Nobody", 0, 12);
  ExpectSameChampion(ReadChampion(), want);
  ExpectSameChampion(vl::Champion(), want);
  EXPECT_EQ(ReadFile("VEXALORN.CHP").size(), 82u);
}

TEST_F(MaintenanceTest, SecondStartOnTheSameDayChangesNothing) {
  WriteChampion(score_files::Champion("No Champ", 0, "12-01-2026", "Nobody", 0, 12));
  WritePlayers({Player("ANN LEE", 5000)});
  const std::string champion = ReadFile("VEXALORN.CHP");
  const std::string players = ReadFile("VEXALORN.DAT");
  vl::DailyMaintenance();
  EXPECT_EQ(ReadFile("VEXALORN.CHP"), champion);
  EXPECT_EQ(ReadFile("VEXALORN.DAT"), players);
}

struct DayCase {
  const char* name;
  krv::CivilTime now;
  std::vector<vl::PlayerRecord> players;
  vl::ChampionRecord after;
  bool player_file_kept;
};

const vl::ChampionRecord kBefore = [] {
  vl::ChampionRecord c = score_files::Champion("PAT", 900, "12-01-2026", "OLD HOLDER", 1000, 12);
  c.LastChampHandsWon = 2;
  return c;
}();

vl::ChampionRecord After(const std::string& last, std::int32_t last_score, std::int16_t last_hands,
                         const std::string& rollover, const std::string& all_time, std::int32_t all_score,
                         std::int16_t day) {
  vl::ChampionRecord c = score_files::Champion(last, last_score, rollover, all_time, all_score, day);
  c.LastChampHandsWon = last_hands;
  return c;
}

class MaintenanceDays : public MaintenanceTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(MaintenanceDays, UpdatesTheChampions) {
  const DayCase& c = GetParam();
  clock.Set(c.now);
  WriteChampion(kBefore);
  if (!c.players.empty()) WritePlayers(c.players);
  vl::DailyMaintenance();
  ExpectSameChampion(ReadChampion(), c.after);
  ExpectSameChampion(vl::Champion(), c.after);
  EXPECT_EQ(Exists("VEXALORN.DAT"), c.player_file_kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaintenanceDays,
    ::testing::Values(
        // The best total that beats the record takes it; of equal totals the
        // earlier record.
        DayCase{"NextDayBestTotalTakesAllTime",
                {2026, 12, 13, 8, 0, 0, 0.0},
                {Player("A", 900), Player("B", 1500), Player("C", 1500), Player("D", 1200)},
                After("PAT", 900, 2, "12-01-2026", "B", 1500, 13),
                true},
        DayCase{"EqualToAllTimeDoesNotTakeIt",
                {2026, 12, 13, 8, 0, 0, 0.0},
                {Player("A", 1000)},
                After("PAT", 900, 2, "12-01-2026", "OLD HOLDER", 1000, 13),
                true},
        // The daily check runs first, so the month's final best also counts
        // for the all-time title; of equal totals the earlier record is
        // last month's champion.
        DayCase{"NewMonthNamesLastMonthsChampion",
                {2027, 1, 2, 8, 0, 0, 0.0},
                {Player("A", 800, 3, 1), Player("B", 2000, 9, 4), Player("C", 2000, 9, 6)},
                After("B", 2000, 4, "01-02-2027", "B", 2000, 2),
                false},
        DayCase{"NewMonthWithoutPlayers",
                {2027, 1, 2, 8, 0, 0, 0.0},
                {},
                After("No Champ", 0, 0, "01-02-2027", "OLD HOLDER", 1000, 2),
                false},
        // Only month numbers are compared.
        DayCase{"SameMonthNumberAYearLater",
                {2027, 12, 5, 8, 0, 0, 0.0},
                {Player("A", 10)},
                After("PAT", 900, 2, "12-01-2026", "OLD HOLDER", 1000, 5),
                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceTest, SingleNodeDeletesALeftoverLockFile) {
  clock.Set({2026, 12, 13, 8, 0, 0, 0.0});
  WriteChampion(kBefore);
  WriteFile("VEXALORN.TMP", "Temp File For Multi-Node Maintenance.\r\n");
  vl::DailyMaintenance();
  EXPECT_EQ(ReadChampion().MaintenanceDay, 13);
  EXPECT_FALSE(Exists("VEXALORN.TMP"));
  EXPECT_EQ(clock.total_waited(), 0.0);
}

// A month's end cut short by a kill, as the next start finds it. Whatever
// the point, that start ends it exactly once: last month's best named, no
// old-month record left, and later days leave the new month's records be.
struct UnfinishedCase {
  const char* name;
  bool old_month_file;      // the old month's player file is still there
  bool champion_written;    // the champion file holds the new record already
  std::string roll_over;    // what the roll-over file holds
  bool new_month_record;    // a record of the new month is in the player file
};

class UnfinishedRollOver : public MaintenanceTest, public ::testing::WithParamInterface<UnfinishedCase> {};

const vl::ChampionRecord kDecember = After("PAT", 900, 2, "12-01-2026", "OLD HOLDER", 1000, 31);
const vl::ChampionRecord kJanuary = After("B", 2000, 4, "01-02-2027", "B", 2000, 2);

TEST_P(UnfinishedRollOver, NextStartFinishesItOnce) {
  const UnfinishedCase& c = GetParam();
  clock.Set({2027, 1, 2, 9, 0, 0, 0.0});
  WriteChampion(c.champion_written ? kJanuary : kDecember);
  WriteFile("VEXALORN.NEW", c.roll_over);
  if (c.old_month_file) WritePlayers({Player("A", 800, 3, 1), Player("B", 2000, 9, 4)});
  if (c.new_month_record) WritePlayers({Player("NEW", 0, 0, 0, 0, "01-02-2027")});
  vl::DailyMaintenance();
  ExpectSameChampion(ReadChampion(), kJanuary);
  EXPECT_FALSE(Exists("VEXALORN.NEW"));
  EXPECT_EQ(Exists("VEXALORN.DAT"), c.new_month_record);

  // Callers of the new month come, and the next day's start keeps them.
  WritePlayers({Player("NEW", 300, 1, 0, 0, "01-02-2027")});
  clock.Set({2027, 1, 3, 9, 0, 0, 0.0});
  vl::DailyMaintenance();
  EXPECT_EQ(score_files::ReadPlayers().size(), 1u);
  EXPECT_EQ(ReadChampion().LastChampName, Field("B", 30));
  EXPECT_EQ(ReadChampion().MaintenanceDay, 3);
}

const std::string kJanuaryBytes = vl::EncodeChampionRecord(kJanuary);

INSTANTIATE_TEST_SUITE_P(
    Kills, UnfinishedRollOver,
    ::testing::Values(
        UnfinishedCase{"BeforeThePlayerFileWasDeleted", true, false, kJanuaryBytes, false},
        UnfinishedCase{"BeforeTheChampionFileTookTheRecord", false, false, kJanuaryBytes, false},
        UnfinishedCase{"BeforeTheRollOverFileWasDeleted", false, true, kJanuaryBytes, true},
        // The roll-over file was never finished: nothing was done yet.
        UnfinishedCase{"WhileTheRollOverFileWasWritten", true, false, kJanuaryBytes.substr(0, 40), false},
        UnfinishedCase{"RightAfterTheRollOverFileWasMade", true, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceTest, ChampionFileShorterThanItsRecordIsKeptAsideAndStartedAnew) {
  for (std::size_t size : {0u, 81u}) {
    SCOPED_TRACE(size);
    const std::string damaged = vl::EncodeChampionRecord(kBefore).substr(0, size);
    WriteFile("VEXALORN.CHP", damaged);
    unlink("VEXALORN.ERR");
    WritePlayers({Player("ANN LEE", 5000)});
    vl::DailyMaintenance();
    ExpectSameChampion(ReadChampion(), score_files::Champion("No Champ", 0, "12-01-2026", "Nobody", 0, 12));
    EXPECT_EQ(ReadFile("VEXALORN.CHP.BAD"), damaged);
    EXPECT_EQ(score_files::ReadPlayers().size(), 1u) << "the month's scores stay";
    EXPECT_EQ(ReadFile("VEXALORN.ERR"),
              "Vexa-Lorn ERROR 62 on 12-12-2026 at 12:00:00: VEXALORN.CHP was shorter than its record; kept "
              "as VEXALORN.CHP.BAD and started anew\r\n");
  }
}

class MultiNodeMaintenance : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    krv::visit.MultiNode = true;
    clock.Set({2026, 12, 13, 8, 0, 0, 0.0});
    WriteChampion(kBefore);
    WritePlayers({Player("A", 4000)});
  }
};

TEST_F(MultiNodeMaintenance, RunsUnderItsOwnLockFileAndRemovesIt) {
  vl::DailyMaintenance();
  EXPECT_EQ(ReadChampion().AllTimeScore, 4000);
  EXPECT_FALSE(Exists("VEXALORN.TMP"));
  EXPECT_EQ(clock.total_waited(), 0.0);
}

TEST_F(MultiNodeMaintenance, TheLockFileHoldsItsLineAndItsLock) {
  ASSERT_EQ(vl::TakeMaintenanceLock(), vl::LockState::kOurs);
  EXPECT_EQ(ReadFile("VEXALORN.TMP"), "Temp File For Multi-Node Maintenance.\r\n");
  EXPECT_EQ(vl::CheckMaintenanceLock(), vl::LockState::kBusy);  // another open's view
  vl::ReleaseMaintenanceLock();
  EXPECT_FALSE(Exists("VEXALORN.TMP"));
  EXPECT_EQ(vl::CheckMaintenanceLock(), vl::LockState::kAbsent);
}

TEST_F(MultiNodeMaintenance, GivesUpAfterFifteenSecondsBehindALiveNode) {
  int other = HoldLockFile();
  const std::string champion = ReadFile("VEXALORN.CHP");
  EXPECT_TRUE(Ends([] { vl::DailyMaintenance(); }));
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kMaintenanceLockTimedOut);
  EXPECT_EQ(clock.total_waited(), 15.0);
  EXPECT_EQ(ReadFile("VEXALORN.CHP"), champion);
  EXPECT_TRUE(Exists("VEXALORN.TMP"));  // still the other node's
  close(other);
}

TEST_F(MultiNodeMaintenance, TakesOverALockFileWhoseMakerStopped) {
  WriteFile("VEXALORN.TMP", "Temp File For Multi-Node Maintenance.\r\n");
  vl::DailyMaintenance();
  EXPECT_EQ(ReadChampion().AllTimeScore, 4000);
  EXPECT_EQ(ReadChampion().MaintenanceDay, 13);
  EXPECT_FALSE(Exists("VEXALORN.TMP"));
  EXPECT_EQ(clock.total_waited(), 0.0);
}

TEST_F(MultiNodeMaintenance, ALinkNamedLikeTheLockFileIsFollowedOnlyWhenTrusted) {
  // A link leading nowhere once made the door retry for ever; the door's own
  // user's (or root's) link is followed to make the lock file where it
  // leads, anyone else's is refused at once.
  for (bool strangers : {false, true}) {
    SCOPED_TRACE(strangers ? "a stranger's link" : "our own link");
    if (strangers && geteuid() != 0) continue;  // only root can make another user's link
    unlink("VEXALORN.TMP");
    ASSERT_EQ(symlink("elsewhere.TMP", "VEXALORN.TMP"), 0);
    if (strangers) {
      ASSERT_EQ(lchown("VEXALORN.TMP", 1000, 1000), 0);
      int code = 0;
      try {
        vl::TakeMaintenanceLock();
      } catch (const krv::UnhandledError& e) {
        code = e.code;
      }
      EXPECT_EQ(code, 64);
      EXPECT_FALSE(Exists("elsewhere.TMP"));
      continue;
    }
    ASSERT_EQ(vl::TakeMaintenanceLock(), vl::LockState::kOurs);
    EXPECT_EQ(ReadFile("elsewhere.TMP"), "Temp File For Multi-Node Maintenance.\r\n");
    EXPECT_EQ(vl::CheckMaintenanceLock(), vl::LockState::kBusy);
    vl::ReleaseMaintenanceLock();
    EXPECT_FALSE(Exists("elsewhere.TMP"));
  }
}

// A calendar that stays where the test put it, on which waits really block
// in poll(): another thread or process ends them by what it does (lets go
// of a lock), and time moves on by what really passed.
class RealWaitClock : public krv::FakeClock {
 public:
  using FakeClock::FakeClock;

  bool WaitFor(double seconds, std::span<pollfd> fds) override {
    const double start = MonotonicSeconds();
    int ready = poll(fds.data(), fds.size(), static_cast<int>(seconds * 1000.0 + 0.999));
    FakeClock::WaitFor(MonotonicSeconds() - start, {});
    return ready > 0;
  }
};

// The other node finishing while this one waits: waits on the lock really
// block, and end when the other node lets go.
class OtherNodeFinishing : public MultiNodeMaintenance {
 protected:
  void SetUp() override {
    MultiNodeMaintenance::SetUp();
    krv::UseClock(&waiting_);
  }
  void TearDown() override {
    if (other_node_.joinable()) other_node_.join();
    MultiNodeMaintenance::TearDown();
  }
  // The other node holds the lock file now and does `finish` in a moment.
  void OtherNodeFinishes(std::function<void(int lock_fd)> finish) {
    const int lock_fd = HoldLockFile();
    other_node_ = std::thread([lock_fd, finish] {
      usleep(50 * 1000);
      finish(lock_fd);
    });
  }
  void SetDate(const krv::CivilTime& when) { waiting_.Set(when); }

 private:
  RealWaitClock waiting_{{2026, 12, 13, 8, 0, 0, 0.0}};
  std::thread other_node_;
};

TEST_F(OtherNodeFinishing, ThisNodeShowsWhatItWrote) {
  const vl::ChampionRecord theirs = After("PAT", 900, 2, "12-01-2026", "A", 4000, 13);
  WritePlayers({Player("A", 4000), Player("LATE", 9000)});  // not theirs to see
  OtherNodeFinishes([&](int lock_fd) {
    WriteChampion(theirs);
    unlink("VEXALORN.TMP");
    close(lock_fd);
  });
  EXPECT_FALSE(Ends([] { vl::DailyMaintenance(); }));
  ExpectSameChampion(ReadChampion(), theirs);  // not run again here
  ExpectSameChampion(vl::Champion(), theirs);
}

TEST_F(OtherNodeFinishing, FirstStartEverTakesTheFilesItMade) {
  // Another node got here first on installation day: it holds the lock,
  // makes the champion file and gives its caller the first record. This node
  // must wait and take its files as they are, not empty the month again.
  unlink("VEXALORN.CHP");
  unlink("VEXALORN.DAT");
  const vl::ChampionRecord theirs = After("No Champ", 0, 0, "12-01-2026", "Nobody", 0, 13);
  OtherNodeFinishes([&](int lock_fd) {
    WriteChampion(theirs);
    WritePlayers({Player("FIRST", 0)});
    unlink("VEXALORN.TMP");
    close(lock_fd);
  });
  EXPECT_FALSE(Ends([] { vl::DailyMaintenance(); }));
  EXPECT_EQ(score_files::ReadPlayers().size(), 1u);  // the other caller's record stays
  ExpectSameChampion(vl::Champion(), theirs);
  EXPECT_FALSE(Exists("VEXALORN.TMP"));
}

// The other node rolled the month over and stopped before removing its lock
// file. This node, which read the champion file before that, takes the lock
// over; it must see the month already rolled over instead of rolling it over
// again from the emptied player file.
TEST_F(OtherNodeFinishing, TakingOverAfterAFinishedRollOverDoesNotRepeatIt) {
  SetDate({2027, 1, 2, 8, 0, 0, 0.0});
  WriteChampion(After("PAT", 900, 2, "12-01-2026", "OLD HOLDER", 1000, 31));
  WritePlayers({Player("A", 4000, 5, 3)});
  const vl::ChampionRecord theirs = After("A", 4000, 3, "01-02-2027", "A", 4000, 2);
  OtherNodeFinishes([&](int lock_fd) {
    WriteChampion(theirs);
    unlink("VEXALORN.DAT");
    close(lock_fd);  // stopped: the lock file stays behind
  });
  vl::DailyMaintenance();
  ExpectSameChampion(ReadChampion(), theirs);
  ExpectSameChampion(vl::Champion(), theirs);
  EXPECT_FALSE(Exists("VEXALORN.TMP"));
}

// Nodes starting at the same moment: exactly one makes the lock file.
TEST_F(MaintenanceTest, OfNodesStartingTogetherOneTakesTheLock) {
  constexpr int kNodes = 8;
  std::string outcome;
  for (int said : RunNodesTogether(kNodes, [](int) {
         vl::LockState state = vl::TakeMaintenanceLock();
         return state == vl::LockState::kOurs ? 'O' : state == vl::LockState::kBusy ? 'B' : 'A';
       }))
    outcome += static_cast<char>(said);
  std::sort(outcome.begin(), outcome.end());
  EXPECT_EQ(outcome, std::string(kNodes - 1, 'B') + "O");
}

}  // namespace
