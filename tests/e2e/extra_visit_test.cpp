// Visits through the make-up day dialog, the instructions pager and the
// opening screen, as the caller sees them, and the record they leave.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"
#include "support/platform/processes.h"
#include "vexalorn/scores/player_file.h"

namespace {

using e2e::Explain;

// ---------------------------------------------------------------------------
// Make-up days

constexpr int kFieldRow = 15, kFieldCol = 28;

// A new caller on the 12th with one hand a day and two extra days: plays the
// day's hand, ends it and quits, which brings the make-up offer.
bool ReachMakeUpOffer(DoorProcess& door) {
  return e2e::ReachMenu(door, true) && PressFor(door, "1", "] - Play Card") &&
         PressFor(door, "D", "0 Hands Remaining") && PressFor(door, "Q", "Make-Up Missed Days?") &&
         door.WaitForText("[Y]es / [N]o");
}

// Types a day into the dialog's field in one write, as a quick typist's keys
// arrive together, then Enter; true once `after` holds.
bool EnterDay(DoorProcess& door, const std::string& day,
              const std::function<bool(const CallerScreen&)>& after) {
  SendWhenQuiet(door, day);
  if (!door.WaitFor([&](const CallerScreen& s) {
        return s.Text(kFieldRow, kFieldCol, static_cast<int>(day.size())) == day;
      }))
    return false;
  return Press(door, "\r", after);
}

bool FieldBlank(const CallerScreen& s) {
  return s.Text(kFieldRow, kFieldCol, 2) == "  " &&
         s.Text(kFieldRow, 10, 17) == "Enter Day Number:";
}

// The day marks of the only record in the score file, as stored.
std::string StoredDayMarks(const DoorDir& dir) {
  const std::string records = dir.Read("VEXALORN.DAT");
  if (records.size() != static_cast<size_t>(vl::kPlayerRecordSize))
    return "a file of " + std::to_string(records.size()) + " bytes";
  return records.substr(52, 31);
}

void EndAtGameOver(DoorProcess& door, const DoorDir& dir) {
  SendWhenQuiet(door, "N");
  ASSERT_EQ(door.WaitExit(5), 0) << Explain(door);
  EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Normal Exit");
}

TEST(ExtraDayVisit, RefusesDaysAfterTodayAndDaysPlayedThenZeroEndsTheGame) {
  DoorDir dir(StdioConfig({{11, "1"}, {12, "2"}}));
  e2e::PrepareDoorDir(dir, true);
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(ReachMakeUpOffer(door)) << Explain(door);
  // The calendar over the tree: today played, the days before open, the
  // days after not offered.
  EXPECT_EQ(door.screen().Text(8, 72, 4), "12 X") << Explain(door);
  EXPECT_EQ(door.screen().Text(8, 66, 4), "11 O");
  EXPECT_EQ(door.screen().Text(10, 36, 4), "13 U");

  ASSERT_TRUE(PressFor(door, "Y", "Enter Day Number:")) << Explain(door);
  EXPECT_EQ(door.screen().Text(14, 13, 11), "Make-Up Day");
  for (const char* refused : {"13", "12"}) {
    SCOPED_TRACE(refused);
    ASSERT_TRUE(EnterDay(door, refused, FieldBlank)) << Explain(door);
  }
  ASSERT_TRUE(EnterDay(door, "0", [](const CallerScreen& s) {
    return s.Dump().find("G A M E  O V E R") != std::string::npos;
  })) << Explain(door);
  EndAtGameOver(door, dir);
  EXPECT_EQ(StoredDayMarks(dir), std::string(11, 'O') + "X" + std::string(19, 'O'));
}

TEST(ExtraDayVisit, ChosenDayIsPlayedAndTheSecondExtraDayIsOfferedAgain) {
  DoorDir dir(StdioConfig({{11, "1"}, {12, "2"}}));
  e2e::PrepareDoorDir(dir, true);
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(ReachMakeUpOffer(door)) << Explain(door);
  ASSERT_TRUE(PressFor(door, "Y", "Enter Day Number:")) << Explain(door);

  ASSERT_TRUE(EnterDay(door, "5", [](const CallerScreen& s) {
    return s.Text(5, 12, 13) == "December 5th " &&
           s.Dump().find("] - Play Card") != std::string::npos;
  })) << Explain(door);
  ASSERT_TRUE(PressFor(door, "D", "0 Hands Remaining")) << Explain(door);
  ASSERT_TRUE(PressFor(door, "Q", "Make-Up Missed Days?")) << Explain(door);
  EXPECT_EQ(door.screen().Text(6, 72, 4), " 5 X") << "the calendar does not show the day played";
  ASSERT_TRUE(PressFor(door, "N", "G A M E  O V E R")) << Explain(door);
  EndAtGameOver(door, dir);

  EXPECT_EQ(StoredDayMarks(dir),
            std::string(4, 'O') + "X" + std::string(6, 'O') + "X" + std::string(19, 'O'));
  EXPECT_EQ(vl::DecodePlayerRecord(dir.Read("VEXALORN.DAT")).DaysPlayed, 2);
}

// ---------------------------------------------------------------------------
// Instructions

TEST(InstructionsVisit, OneFullPageThenAnEmptyPageThenBackToTheMenu) {
  DoorDir dir(StdioConfig());
  e2e::PrepareDoorDir(dir, true);
  std::string hps;
  for (int n = 1; n <= 18; ++n) hps += "Our own rule number " + std::to_string(n) + " of the pager\r\n";
  dir.Write("VEXALORN.HPS", hps);
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);

  ASSERT_TRUE(PressFor(door, "3", "]bort ***")) << Explain(door);
  for (int n = 1; n <= 18; ++n) {
    const std::string line = "Our own rule number " + std::to_string(n) + " of the pager";
    EXPECT_EQ(door.screen().Text(n + 3, 1, static_cast<int>(line.size()) + 1), line + " ");
  }
  EXPECT_EQ(door.screen().Text(23, 26, 28), "*** [C]ontinue   [A]bort ***");

  ASSERT_TRUE(PressFor(door, "C", "Main Menu ***")) << Explain(door);
  for (int row = 4; row <= 21; ++row) EXPECT_EQ(door.screen().Text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(door.screen().Text(23, 26, 29), "*** Any Key For Main Menu ***");

  ASSERT_TRUE(PressFor(door, "X", e2e::kMenuTitle)) << Explain(door);
  EXPECT_TRUE(door.WaitForText("Choose Option")) << Explain(door);
}

// ---------------------------------------------------------------------------
// Opening screen

TEST(OpeningScreenVisit, ScreenShorterThanItsPiecesReachesTheCallerWhole) {
  DoorDir dir(StdioConfig());
  e2e::PrepareDoorDir(dir, true);
  dir.Write("VEXALORN.ANS", "HELLO-DOOR\x1a");
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(door.WaitForText("Press any key to continue...")) << Explain(door);
  ASSERT_TRUE(PressFor(door, " ", "HELLO-DOOR")) << Explain(door);
  EXPECT_EQ(door.screen().Text(1, 1, 11), "HELLO-DOOR ");
  EXPECT_EQ(door.screen().Dump().find(e2e::kMenuTitle), std::string::npos);
  EXPECT_EQ(door.output().find('\x1a'), std::string::npos) << "the end-of-file mark was sent";
  ASSERT_TRUE(PressFor(door, "S", e2e::kMenuTitle)) << Explain(door);  // cuts the pause
}

// Tells when a file is next closed, by whoever had it open.
class CloseWatch {
 public:
  explicit CloseWatch(const std::string& path) : fd_(inotify_init1(IN_CLOEXEC)) {
    watching_ = fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_CLOSE) >= 0;
  }
  ~CloseWatch() {
    if (fd_ >= 0) close(fd_);
  }
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;

  bool watching() const { return watching_; }
  bool Wait(double seconds) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
  bool watching_ = false;
};

TEST(OpeningScreenVisit, SStopsALongScreenAndSkipsThePause) {
  constexpr char kXoff[] = "\x13", kXon[] = "\x11";
  DoorDir dir(StdioConfig());
  e2e::PrepareDoorDir(dir, true);
  std::string art;
  for (int n = 1; art.size() < 3000; ++n) art += "Opening screen line " + std::to_string(n) + "\r\n";
  const std::string last_line = art.substr(art.rfind("Opening", art.size() - 3));
  dir.Write("VEXALORN.ANS", art + "\x1a");
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(door.WaitForText("Press any key to continue...")) << Explain(door);

  // The caller's terminal holds the door's output (XOFF) as it answers the
  // prompt, so the "S" typed next is waiting when the screen begins to go out.
  // The "S" must not reach the prompt too: the door reads its game settings
  // right after taking the key, so their file being closed says it was taken.
  CloseWatch settings_read(dir.path + "/VEXALORN.CFG");
  ASSERT_TRUE(settings_read.watching());
  bool key_taken = false;
  for (int attempt = 0; attempt < 3 && !key_taken; ++attempt) {
    SendWhenQuiet(door, std::string(kXoff) + " ");
    key_taken = settings_read.Wait(4);
  }
  ASSERT_TRUE(key_taken) << Explain(door);
  EXPECT_EQ(door.output().find("Opening screen line 1\r\n"), std::string::npos);

  const double stop = MonotonicSeconds();
  door.Send(std::string("S") + kXon);
  ASSERT_TRUE(door.WaitForText("Choose Option")) << Explain(door);
  EXPECT_LT(MonotonicSeconds() - stop, 2.5) << "the pause after the screen was not skipped";
  EXPECT_NE(door.output().find("Opening screen line 1\r\n"), std::string::npos);
  EXPECT_EQ(door.output().find(last_line), std::string::npos) << "the whole screen was sent";
}

}  // namespace
