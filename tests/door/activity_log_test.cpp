/*
 * Tests how the door appends one entry per visit to VEXALORN.LOG. The fixture sets the log switch
 * and the sign-in line. Each test then calls krv::WriteLog with an exit reason and compares the
 * whole file byte for byte with text built by Entry(). Entry() gives 58 equals signs, the IN line
 * and the given OUT line, each ended by CR LF. The cases cover every reason text, the switch words
 * that turn logging on, multi-node writing, and the time recorded when the entry had to wait for
 * another node's lock.
 */
#include "krv_lib/door/activity_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "krv_lib/door/door_state.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/startup_fixture.h"
#include "support/platform/foreign_lock.h"

namespace {

class ActivityLogTest : public DoorStartupTest {
 protected:
  void SetUp() override {
    DoorStartupTest::SetUp();
    krv::door.LogSwitch = "LOG";
    krv::door.LogInLine = "IN: JOHN SMITH 14:05 12-10-1992 2400 Color";
  }
  static std::string Entry(const std::string& out) {
    return std::string(58, '=') + "\r\nIN: JOHN SMITH 14:05 12-10-1992 2400 Color\r\n" + out + "\r\n";
  }
};

TEST_F(ActivityLogTest, AppendsOneEntryPerVisitWithTheReason) {
  struct Case {
    int reason;
    std::string text;
  };
  WriteFile("VEXALORN.LOG", "an older entry\r\n");
  std::string want = "an older entry\r\n";
  // Every OUT line in the loop reads "OUT: 14:31", because WriteLog takes only hours and minutes
  // from this clock.
  clock.SetTimeOfDay(14, 31, 0);
  for (const Case& c : {Case{1, "Program Error Occured"}, Case{2, "Already Played Today"},
                        Case{3, "Quit Before Playing"}, Case{4, "Normal Exit"},
                        Case{5, "None ANSI - Aborted Game"}, Case{6, "Selected No, To Time Adjustment"},
                        Case{7, "No-Input Time-Out"}, Case{8, "Carrier Dropped"},
                        Case{9, "Time Limit Exceeded"}, Case{10, "Forced Off By Sysop"},
                        Case{99, "Maintenance Lock Timed Out"}}) {
    EXPECT_EQ(krv::ExitReasonText(static_cast<krv::ExitReason>(c.reason)), c.text);
    krv::WriteLog(static_cast<krv::ExitReason>(c.reason));
    want += Entry("OUT: 14:31 " + c.text);
    // The expected text grows with each case, so every check also proves that the entry written
    // before the loop and all earlier entries are kept, not overwritten.
    EXPECT_EQ(ReadFile("VEXALORN.LOG"), want) << c.reason;
  }
}

TEST_F(ActivityLogTest, OnlyTheWordLogTurnsItOn) {
  struct Case {
    std::string switch_line;
    bool on;
  };
  // Logging comes on only when the switch is LOG after trimming and in any case; a longer word, an
  // extra word or an empty line leave the file unwritten.
  for (const Case& c : {Case{"LOG", true}, Case{"log", true}, Case{" Log ", true},
                        Case{"LOGGING", false}, Case{"", false}, Case{"NO LOG", false}}) {
    std::filesystem::remove("VEXALORN.LOG");
    krv::door.LogSwitch = c.switch_line;
    krv::WriteLog(krv::ExitReason::kNormal);
    EXPECT_EQ(std::filesystem::exists("VEXALORN.LOG"), c.on) << "\"" << c.switch_line << "\"";
  }
}

TEST_F(ActivityLogTest, MultiNodeEntryIsWrittenTheSameWay) {
  krv::visit.MultiNode = true;
  krv::WriteLog(krv::ExitReason::kCarrierDropped);
  // With no time set, the fixture's clock gives 12:00, and the multi-node entry has the same
  // layout as a single-node one.
  EXPECT_EQ(ReadFile("VEXALORN.LOG"), Entry("OUT: 12:00 Carrier Dropped"));
}

TEST_F(ActivityLogTest, LeavingIsTimedWhenTheEntryIsWrittenAfterAWaitForTheLog) {
  krv::visit.MultiNode = true;
  clock.SetTimeOfDay(14, 30, 50);
  // Another node holds a write lock on the log. The on_wait hook frees it only when a wait of 20
  // is asked for, so WriteLog has to wait first. The clock starts at 14:30:50 and the entry reads
  // 14:31, which shows the leaving time is taken after the wait, not before it.
  ForeignLock other_node("VEXALORN.LOG", F_SETLK, F_WRLCK);
  clock.on_wait = [&](int wait) {
    if (wait == 20) other_node.Release();
  };
  krv::WriteLog(krv::ExitReason::kNormal);
  EXPECT_EQ(ReadFile("VEXALORN.LOG"), Entry("OUT: 14:31 Normal Exit"));
}

}  // namespace
