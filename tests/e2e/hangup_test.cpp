// A caller who hangs up while the door waits at the menu: every way a BBS
// reports it ends the door quickly, with exit code 0 and a logged reason.
#include <gtest/gtest.h>
#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"
#include "support/e2e/visit.h"
#include "support/platform/foreign_lock.h"
#include "support/platform/processes.h"
#include "vexalorn/scores/player_file.h"

namespace {

TEST(HangUp, AtTheMenuEndsTheDoorWithinTwoSeconds) {
  struct Case {
    const char* name;
    bool use_pty;
    std::function<void(DoorProcess&)> hang_up;
  };
  const Case cases[] = {
      {"end of input on pipes", false, [](DoorProcess& door) { door.HangUp(); }},
      {"pty closed", true, [](DoorProcess& door) { door.HangUp(); }},
      {"SIGHUP", false, [](DoorProcess& door) { kill(door.pid(), SIGHUP); }},
      {"SIGTERM", false, [](DoorProcess& door) { kill(door.pid(), SIGTERM); }},
      {"output closed, input open", false, [](DoorProcess& door) { door.CloseOutput(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDir dir(StdioConfig());
    e2e::PrepareDoorDir(dir, true);
    DoorProcess door(e2e::CallerOptions(dir, c.use_pty));
    ASSERT_TRUE(e2e::ReachMenu(door, true)) << e2e::Explain(door);

    const double start = MonotonicSeconds();
    c.hang_up(door);
    EXPECT_EQ(door.WaitExit(2.0), 0) << e2e::Explain(door);
    EXPECT_LT(MonotonicSeconds() - start, 2.0);
    EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Carrier Dropped");
  }
}

}  // namespace

namespace {

TEST(HangUp, ALocalGameWhoseKeyboardEndsDoesNotWaitOutTheIdleLimit) {
  // LOCAL without a terminal reads the sysop's keys from stdin; once that
  // ends no key can come, so the game ends at once instead of after 5 minutes.
  DoorDir dir(StdioConfig());
  e2e::PrepareDoorDir(dir, true);
  DoorProcessOptions options = e2e::CallerOptions(dir);
  options.args = {"VEXALORN.CFG", "LOCAL"};
  DoorProcess door(options);
  door.HangUp();
  EXPECT_EQ(door.WaitExit(3.0), 0) << door.errors();
  EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Carrier Dropped");
}

// A new caller who hangs up during the opening screen's pause: the visit
// ends at once, before the caller's day is opened by loading the record.
TEST(HangUp, DuringTheOpeningScreenDoesNotSpendTheDay) {
  for (bool use_pty : {false, true}) {
    SCOPED_TRACE(use_pty ? "pty closed" : "end of input on pipes");
    DoorDir dir(StdioConfig());
    e2e::PrepareDoorDir(dir, true, true);
    DoorProcess door(e2e::CallerOptions(dir, use_pty));
    ASSERT_TRUE(door.WaitForText("Press any key to continue...")) << e2e::Explain(door);
    ASSERT_TRUE(PressFor(door, " ", "a tree solitaire")) << e2e::Explain(door);
    WaitUntilQuiet(door);  // all of it sent: the pause has begun
    door.HangUp();
    EXPECT_EQ(door.WaitExit(2.0), 0) << e2e::Explain(door);
    EXPECT_EQ(dir.Read("VEXALORN.DAT").find("JOHN SMITH"), std::string::npos) << "the day was spent";
    EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Carrier Dropped");
  }
}

// A caller who hangs up while another node holds the score file: the door
// waits for the file as long as the BBS lets it run on, so the hand's
// points still land, and never longer.
TEST(HangUp, WhileAnotherNodeHoldsTheScoreFile) {
  struct Case {
    const char* name;
    int signal;  // 0: the line closes instead
    bool let_go;  // the other node lets go after a second
  };
  const Case cases[] = {
      {"SIGHUP, let go", SIGHUP, true},
      {"end of input, let go", 0, true},
      {"SIGTERM, held on", SIGTERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDir dir(StdioConfig({{2, "Y"}}));
    e2e::PrepareDoorDir(dir, true);
    DoorProcess door(e2e::CallerOptions(dir));
    ASSERT_TRUE(e2e::ReachMenu(door, true)) << e2e::Explain(door);
    ASSERT_TRUE(PressFor(door, "1", "] - Play Card")) << e2e::Explain(door);
    int played = -1;
    ASSERT_TRUE(e2e::ScoreFirstCard(door, played)) << e2e::Explain(door);

    ForeignLock other_node(dir.path + "/VEXALORN.DAT", F_SETLK, F_WRLCK);
    const double start = MonotonicSeconds();
    if (c.signal != 0) kill(door.pid(), c.signal);
    else door.HangUp();
    std::thread lets_go([&] {
      if (!c.let_go) return;
      usleep(1000 * 1000);
      other_node.Release();
    });
    EXPECT_EQ(door.WaitExit(5.0), 0) << e2e::Explain(door);
    const double took = MonotonicSeconds() - start;
    lets_go.join();
    other_node.Release();

    const std::string records = dir.Read("VEXALORN.DAT");
    ASSERT_EQ(records.size(), static_cast<size_t>(vl::kPlayerRecordSize));
    EXPECT_EQ(vl::DecodePlayerRecord(records).ScoreTotal, c.let_go ? 100 : 0);
    if (c.let_go) {
      EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Carrier Dropped");
      EXPECT_FALSE(dir.Exists("VEXALORN.ERR"));
    } else {
      EXPECT_NE(dir.Read("VEXALORN.ERR").find("Vexa-Lorn ERROR 70 on 12-12-2026"), std::string::npos);
      EXPECT_GT(took, 2.5) << "gave up before the grace was spent";
    }
  }
}

}  // namespace
