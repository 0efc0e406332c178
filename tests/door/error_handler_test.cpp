/*
 * Tests the door's fatal-error paths: RaiseError at each startup stage, the general report from
 * FatalErrorReport, and WriteLog's retries while another process holds a lock on the log. Each
 * test sets fields on krv::door and krv::visit and runs the failing call inside Ends, which
 * reports whether the program ended. It then checks the sysop's local screen rows, the bytes sent
 * to the caller, the system log, VEXALORN.ERR and VEXALORN.LOG. The fixture's clock records each
 * wait, and a test can act on a numbered wait through on_wait; the error file's time stamp moves
 * with the waited seconds.
 */
#include "krv_lib/door/error_handler.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include <filesystem>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/door/config.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_dir.h"
#include "support/door/startup_fixture.h"
#include "support/platform/foreign_lock.h"
#include "support/platform/processes.h"

namespace {

// Usage text expected under the two command-line errors, framed above and below by the same
// 63-dash rule.
std::vector<std::string> Usage() {
  std::string rule(63, '-');
  return {"Vexa-Lorn Door Game v4.0",
          rule,
          "",
          "Valid command line parameters are:",
          "",
          "Use  vexalorn VEXALORN.CFG        for batch mode.",
          "Use  vexalorn VEXALORN.CFG LOCAL  for local mode.",
          "Use  vexalorn SETUP               or",
          "Use  vexalorn                     to create configuration file.",
          "",
          "Use  vexalorn --check VEXALORN.CFG  to check the door's set-up.",
          "Use  vexalorn -C DIR ...            to run in the door directory DIR.",
          "Use  vexalorn --help, --version     for this text, the version.",
          rule};
}

// Takes a by value, so the caller's list is copied and extended; the cases use it to put Usage or
// kFormatList after their own lines.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One startup failure: stage is cast to krv::ErrorStage, code is passed to RaiseError, and what
// names the generated test.
struct StageCase {
  const char* what;
  int stage, code;
  std::vector<std::string> lines;  // the sysop's screen from row 1; {dir} is the door directory
  std::string logged;              // the system log's entry
};

// Joins the startup fixture with the StageCase parameter so each case in Stages runs the same
// checks.
class StartupMessageTest : public DoorStartupTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StartupMessageTest, ShowsOnlyTheSysopWhatFailedAndKeepsItInTheLogs) {
  const StageCase& c = GetParam();
  // These names appear inside the expected messages, so each case can spell out its screen text in
  // full.
  krv::door.ErrorStage = static_cast<krv::ErrorStage>(c.stage);
  krv::door.ConfigFileName = "NODE1.CFG";
  krv::door.DropFileName = "DORINFO1.DEF";
  // The directory already ends with the drop file's name, and the expected "File:" lines show it
  // unchanged, with nothing added between them.
  krv::door.DropFileDir = "/srv/bbs/node1DORINFO1.DEF";
  krv::door.LogSwitch = "LOG";
  // Shows up in the messages as "Command line: vexalorn A B C".
  krv::SetCommandLineText("A B C");
  ASSERT_TRUE(Ends([&] { krv::RaiseError(c.code); }));
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_EQ(LocalRow(static_cast<int>(i) + 1), InDir(c.lines[i])) << "row " << i + 1;
  // The row after the last expected one must be blank, so the message has no extra lines.
  EXPECT_EQ(LocalRow(static_cast<int>(c.lines.size()) + 1), "");
  // A startup error sends nothing to the caller.
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(caller().closed());  // the line is closed when the program ends
  // Exactly one system-log entry: the screen's message lines joined by single spaces, without the
  // usage or format lists.
  EXPECT_EQ(system_log, std::vector<std::string>{InDir(c.logged)});
  EXPECT_EQ(ReadFile("VEXALORN.ERR"),
            "Vexa-Lorn ERROR " + std::to_string(c.code) + " on 12-12-2026 at 12:00:00\r\n");
  // No activity log is written, even though LogSwitch is set.
  EXPECT_FALSE(std::filesystem::exists("VEXALORN.LOG"));
}

// Drop-file formats listed after the unknown-drop-file message, between two 49-dash rules.
const std::vector<std::string> kFormatList = {
    std::string(49, '-'), "Use One Of These Below:", "     Wildcat 3.0, PCBoard, GAP use DOOR.SYS",
    "     Wildcat 2.X, 1.13         use CALLINFO.BBS", "     Spitfire                  use SFDOORS.DAT",
    "     QBBS, RA, RBBS & TAG      use DORINFOx.DEF",
    "     Mystic, Synchronet, WWIV  use DOOR32.SYS", std::string(49, '-')};

// Stage 3's reason follows the code (53 gives File not found, 70 Permission denied), while stage 8
// shows the same text for codes 5 and 255. Stages 6 and 7 print DropFileDir as given; stages 3, 4
// and 10 print the config file under the door directory.
INSTANTIATE_TEST_SUITE_P(
    Stages, StartupMessageTest,
    ::testing::Values(
        StageCase{"too_many_words", 1, 255,
                  Concat({"Too Many Command Line Parameters...", "Command line: vexalorn A B C", ""},
                         Usage()),
                  "Too Many Command Line Parameters... Command line: vexalorn A B C"},
        StageCase{"invalid_words", 2, 255,
                  Concat({"Invalid Parameters...", "Command line: vexalorn A B C", ""}, Usage()),
                  "Invalid Parameters... Command line: vexalorn A B C"},
        StageCase{"no_configuration", 3, 53,
                  {"Configuration File 'NODE1.CFG' Not Found...",
                   "File: {dir}/NODE1.CFG (File not found)", ""},
                  "Configuration File 'NODE1.CFG' Not Found... File: {dir}/NODE1.CFG (File not found)"},
        StageCase{"configuration_denied", 3, 70,
                  {"Configuration File 'NODE1.CFG' Not Found...",
                   "File: {dir}/NODE1.CFG (Permission denied)", ""},
                  "Configuration File 'NODE1.CFG' Not Found... File: {dir}/NODE1.CFG (Permission denied)"},
        StageCase{"unreadable_configuration", 4, 57,
                  {"Error Reading Configuration File... Aborting...", "File: {dir}/NODE1.CFG"},
                  "Error Reading Configuration File... Aborting... File: {dir}/NODE1.CFG"},
        StageCase{"no_drop_file", 6, 53,
                  {"Error Occured Opening DORINFO1.DEF file...",
                   "Reason For Error 'File Not Found'. Check Path & Name.",
                   "File: /srv/bbs/node1DORINFO1.DEF (File not found)"},
                  "Error Occured Opening DORINFO1.DEF file... Reason For Error 'File Not Found'. "
                  "Check Path & Name. File: /srv/bbs/node1DORINFO1.DEF (File not found)"},
        StageCase{"drop_file_unreadable", 7, 57,
                  {"Error Occured Accessing DORINFO1.DEF file...",
                   "Reason For Error Unknown. Please contact Author for help.",
                   "File: /srv/bbs/node1DORINFO1.DEF (Comm Port I/O Error)"},
                  "Error Occured Accessing DORINFO1.DEF file... Reason For Error Unknown. Please "
                  "contact Author for help. File: /srv/bbs/node1DORINFO1.DEF (Comm Port I/O Error)"},
        StageCase{"time_setting", 8, 5,
                  {"An error has occured while setting users time...",
                   "Please contact author of this error...", "Reason: Unexplainable Error"},
                  "An error has occured while setting users time... Please contact author of this "
                  "error... Reason: Unexplainable Error"},
        StageCase{"own_code_at_a_later_stage", 8, 255,
                  {"An error has occured while setting users time...",
                   "Please contact author of this error...", "Reason: Unexplainable Error"},
                  "An error has occured while setting users time... Please contact author of this "
                  "error... Reason: Unexplainable Error"},
        StageCase{"unknown_drop_file", 10, 255,
                  Concat({"Invalid BBS Caller Information File Used...",
                          "Line 5, Drop file name: DORINFO1.DEF", "File: {dir}/NODE1.CFG"},
                         kFormatList),
                  "Invalid BBS Caller Information File Used... Line 5, Drop file name: "
                  "DORINFO1.DEF File: {dir}/NODE1.CFG"}),
    [](const auto& info) { return std::string(info.param.what); });

// Runs as another user with write permission removed from the door directory, so the error file
// cannot be created there.
TEST_F(DoorStartupTest, StartupErrorInADoorDirectoryThatCannotBeWrittenEndsAtOnce) {
  // A multi-node door would otherwise wait out 25 conflicts on the error
  // file before ending; a directory that cannot be written takes none.
  krv::visit.MultiNode = true;
  krv::door.ErrorStage = krv::ErrorStage::kConfigRead;
  krv::door.ConfigFileName = "NODE1.CFG";
  namespace fs = std::filesystem;
  // Owner and others keep read and execute, so the other user can still enter the directory and
  // read it but not create files.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  int result = AsAnotherUser([this] {
    if (!Ends([] { krv::RaiseError(62); })) return 1;
    if (clock.total_waited() != 0.0) return 2;
    return LocalScreenHas("Error Reading Configuration File... Aborting...") ? 0 : 3;
  });
  // Restored before the assertions, so the directory stays writable even when a check fails.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(result, 0) << "1: went on, 2: waited, 3: no message";
  // The failed attempt leaves no error file behind.
  EXPECT_FALSE(fs::exists("VEXALORN.ERR"));
}

// ---- the general report ------------------------------------------------------

class GeneralReportTest : public DoorStartupTest {
 protected:
  // Discards what TakeSent returns and gives the caller_screen dump as what the caller saw.
  std::string CallerSees() {
    TakeSent();
    return caller_screen.Dump();
  }
};

// Codes 62, 5, 255 and 999 all fall back to "Unexplainable Error". Stages 1 and 2 with these codes
// still take the general report, unlike the usage screens seen in Stages.
TEST_F(GeneralReportTest, NamesTheCodeOnBothScreensAndInTheErrorFile) {
  struct Case {
    int stage, code;
    std::string text;
  };
  for (const Case& c : {Case{0, 53, "File not found"}, Case{0, 57, "Comm Port I/O Error"},
                        Case{0, 61, "Disk full"},
                        Case{0, 62, "Unexplainable Error"}, Case{0, 64, "Bad file name specified"},
                        Case{0, 70, "Permission denied"}, Case{0, 76, "Path Not Found"},
                        Case{0, 5, "Unexplainable Error"}, Case{0, 255, "Unexplainable Error"},
                        Case{0, 999, "Unexplainable Error"}, Case{1, 53, "File not found"},
                        Case{2, 76, "Path Not Found"}}) {
    SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.code));
    // Reset before each case so state, screens and error-file contents from the last case cannot
    // carry over.
    krv::ResetVisitState();
    krv::ResetDoorState();
    krv::Screen().Reset();
    krv::Screen().SetWindow(1, 23);
    // Clears the caller's terminal and homes the cursor, so the dump holds only this case's
    // report.
    caller_screen.Feed("\x1b[2J\x1b[H");
    // With the line open, the report also goes to the caller, and the line is closed afterwards.
    krv::visit.LineOpen = true;
    krv::door.ErrorStage = static_cast<krv::ErrorStage>(c.stage);
    // A line already in the file stays first, so the report appends its line instead of replacing
    // the file.
    WriteFile("VEXALORN.ERR", "Vexa-Lorn ERROR 53 on 12-11-2026 at 09:00:00\r\n");
    ASSERT_TRUE(Ends([&] { krv::RaiseError(c.code); }));
    std::string seen = CallerSees();
    // The reason text must be followed directly by the notify line on the caller's screen.
    EXPECT_NE(seen.find(c.text + "\nPlease notify SYSOP of program failure in Vexa-Lorn"),
              std::string::npos)
        << seen;
    EXPECT_TRUE(LocalScreenHas(c.text));
    EXPECT_TRUE(LocalScreenHas("Please notify SYSOP of program failure in Vexa-Lorn"));
    EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 53 on 12-11-2026 at 09:00:00\r\n"
                                        "Vexa-Lorn ERROR " + std::to_string(c.code) +
                                            " on 12-12-2026 at 12:00:00\r\n");
    EXPECT_TRUE(caller().closed());
  }
}

TEST_F(GeneralReportTest, NamesTheFileWhoseOperationFailed) {
  krv::visit.LineOpen = true;
  // The optional file name adds a "File:" line between the reason and the notify line.
  ASSERT_TRUE(Ends([] { krv::RaiseError(76, "/srv/bbs/bulletins/VEXALORN.ANS"); }));
  const std::string report = "Path Not Found\nFile: /srv/bbs/bulletins/VEXALORN.ANS\n"
                             "Please notify SYSOP of program failure in Vexa-Lorn";
  EXPECT_NE(CallerSees().find(report), std::string::npos);
  EXPECT_TRUE(LocalScreenHas("File: /srv/bbs/bulletins/VEXALORN.ANS"));
  // The error file's line keeps its one format.
  EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 76 on 12-12-2026 at 12:00:00\r\n");
}

// Both screens are scrolled clear before the report, so no earlier text is left.
TEST_F(GeneralReportTest, ScrollsBothScreensBlankFirst) {
  krv::visit.LineOpen = true;
  caller_screen.Feed("old text on the caller's screen");
  krv::Screen().Print("old text on the sysop's screen");
  ASSERT_TRUE(Ends([] { krv::FatalErrorReport(53); }));
  EXPECT_FALSE(LocalScreenHas("old text"));
  EXPECT_EQ(CallerSees().find("old text"), std::string::npos);
}

TEST_F(GeneralReportTest, IsWrittenAtMostOnce) {
  krv::visit.LineOpen = true;
  // With the report already marked done, nothing is sent and no error file is made, but the line
  // is still closed and the program ends.
  krv::door.FatalReportDone = true;
  ASSERT_TRUE(Ends([] { krv::FatalErrorReport(53); }));
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(std::filesystem::exists("VEXALORN.ERR"));
  EXPECT_TRUE(caller().closed());
}

TEST_F(GeneralReportTest, ErrorFileThatCannotBeWrittenStillEndsTheVisit) {
  // A directory where the error file should be makes the write fail; the report still reaches the
  // screen and the line still closes.
  std::filesystem::create_directory("VEXALORN.ERR");
  krv::visit.LineOpen = true;
  ASSERT_TRUE(Ends([] { krv::FatalErrorReport(76); }));
  EXPECT_TRUE(LocalScreenHas("Path Not Found"));
  EXPECT_TRUE(caller().closed());
}

// ---- sharing conflicts between nodes -----------------------------------------


class SharingConflictTest : public DoorStartupTest {
 protected:
  // Gives WriteLog a log switch and a sign-in line to work with, and an open line for any report.
  void SetUp() override {
    DoorStartupTest::SetUp();
    krv::door.LogSwitch = "LOG";
    krv::door.LogInLine = "IN: ANN 12:00 12-12-2026 2400 Color";
    krv::visit.LineOpen = true;
  }
};

TEST_F(SharingConflictTest, FileReleasedWithinTheRetriesIsUsed) {
  krv::visit.MultiNode = true;
  // Another process holds a write lock on the log, so each attempt meets a sharing conflict.
  ForeignLock holder("VEXALORN.LOG", F_SETLK, F_WRLCK);
  // Releasing at the third wait means three conflicts and three seconds waited, after which the
  // write goes through and the program goes on.
  clock.on_wait = [&](int wait) {
    if (wait == 3) holder.Release();
  };
  ASSERT_FALSE(Ends([] { krv::WriteLog(krv::ExitReason::kNormal); }));
  EXPECT_EQ(krv::SharingConflictsInARow(), 3);
  EXPECT_NEAR(clock.total_waited(), 3.0, 0.01);
  EXPECT_NE(ReadFile("VEXALORN.LOG").find("OUT: 12:00 Normal Exit\r\n"), std::string::npos);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(std::filesystem::exists("VEXALORN.ERR"));
}

// The lock is never released: after 26 seconds of waiting the failure is reported as code 70,
// stamped 26 seconds later.
TEST_F(SharingConflictTest, FileHeldForLongerEndsAtTheTwentySixthConflict) {
  krv::visit.MultiNode = true;
  ForeignLock holder("VEXALORN.LOG", F_SETLK, F_WRLCK);
  ASSERT_TRUE(Ends([] { krv::WriteLog(krv::ExitReason::kNormal); }));
  EXPECT_NEAR(clock.total_waited(), 26.0, 0.01);
  // The report's error file is a step of its own: it meets no conflicts
  // left from the log's.
  EXPECT_EQ(krv::SharingConflictsInARow(), 0);
  EXPECT_TRUE(LocalScreenHas("Permission denied"));
  EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 70 on 12-12-2026 at 12:00:26\r\n");
}

// Without MultiNode there is no retry: the first conflict is reported at once, with no time
// waited.
TEST_F(SharingConflictTest, SingleNodeReportsTheFirstConflict) {
  ForeignLock holder("VEXALORN.LOG", F_SETLK, F_WRLCK);
  ASSERT_TRUE(Ends([] { krv::WriteLog(krv::ExitReason::kNormal); }));
  EXPECT_EQ(clock.total_waited(), 0.0);
  EXPECT_TRUE(LocalScreenHas("Permission denied"));
  EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 70 on 12-12-2026 at 12:00:00\r\n");
}

TEST_F(SharingConflictTest, AfterAHangupAHeldFileIsWaitedForThreeSecondsInAll) {
  // The BBS kills the door a few seconds after the hang-up; until then the
  // visit's last writes still wait for a node that lets go.
  struct Case {
    const char* what;
    // Counted from this case's first wait, since the clock's wait count carries on from earlier
    // cases.
    int let_go_at_wait;  // 0: never
    bool logged;
    double waited;
  };
  krv::visit.MultiNode = true;
  // On the way out, as the carrier check leaves a visit whose caller hung up.
  krv::visit.LocalMode = true;
  krv::visit.ExitReason = krv::ExitReason::kCarrierDropped;
  // Handlers are installed so that raising SIGHUP below marks a hang-up and does not kill the test
  // process.
  krv::InstallSignalHandlers();
  for (const Case& c : {Case{"let go in time", 2, true, 2.0}, Case{"held on", 0, false, 3.0}}) {
    SCOPED_TRACE(c.what);
    // Allows the second case's report, and removing the log makes each case start with no log
    // entry.
    krv::door.FatalReportDone = false;
    std::filesystem::remove("VEXALORN.LOG");
    ForeignLock holder("VEXALORN.LOG", F_SETLK, F_WRLCK);
    const int first_wait = clock.WaitCount();
    const double waited_before = clock.total_waited();
    clock.on_wait = [&](int wait) {
      if (wait - first_wait == c.let_go_at_wait) holder.Release();
    };
    // The hang-up comes before the write, so WriteLog takes its after-hang-up limit of three
    // seconds in all.
    std::raise(SIGHUP);
    const bool ended = Ends([] { krv::WriteLog(krv::ExitReason::kCarrierDropped); });
    // Cleared so the next case starts without a pending hang-up.
    krv::ClearHangupSignal();
    // The program ends only when the log could not be written, and then the conflict is reported
    // as Permission denied.
    EXPECT_EQ(ended, !c.logged);
    EXPECT_NEAR(clock.total_waited() - waited_before, c.waited, 0.01);
    EXPECT_EQ(ReadFile("VEXALORN.LOG").find("Carrier Dropped") != std::string::npos, c.logged);
    EXPECT_EQ(LocalScreenHas("Permission denied"), !c.logged);
  }
}

}  // namespace
