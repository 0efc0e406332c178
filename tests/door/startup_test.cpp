/*
 * Runs the door's start-up pieces against the fixture's clock, caller line and screens: the
 * seconds SetTimeLimit sets, the choice of sysop console, the joined command line, and the whole
 * DoorStartup from banner through display-mode menu and midnight question to the log-in line. Flow
 * tests write a configuration and DOOR.SYS, queue the caller's keys, run DoorStartup through Ends,
 * which tells whether the door ended, and call TakeSent before reading the caller's screen.
 */
#include "krv_lib/door/startup.h"

#include <gtest/gtest.h>

#include "krv_lib/door/config.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_dir.h"
#include "support/door/startup_fixture.h"

namespace {

// ---- the time limit ------------------------------------------------------------

struct TimeCase {
  const char* what;
  bool multi_node;
  int hour, minute, second;
  double fraction;
  int minutes;
  int want_minutes;  // the caller's variable afterwards
  std::int32_t seconds_left, session_end, adjusted, session_start;
};

class SetTimeLimitTest : public DoorStartupTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(SetTimeLimitTest, SetsTheVisitsEnd) {
  const TimeCase& c = GetParam();
  krv::visit.MultiNode = c.multi_node;
  clock.SetTimeOfDay(c.hour, c.minute, c.second, c.fraction);
  int minutes = c.minutes;
  krv::SetTimeLimit(minutes);
  EXPECT_EQ(minutes, c.want_minutes);
  EXPECT_EQ(krv::visit.SecondsLeft, c.seconds_left);
  EXPECT_EQ(krv::visit.SessionEnd, c.session_end);
  EXPECT_EQ(krv::visit.AdjustedMinutes, c.adjusted);
  EXPECT_EQ(krv::visit.SessionStart, c.session_start);
  // SetTimeLimit leaves ErrorStage at kTimeLimit in every case, even those whose minutes make no
  // sense.
  EXPECT_EQ(krv::door.ErrorStage, krv::ErrorStage::kTimeLimit);
}

// Times are seconds since midnight (12:00 is 43200, 23:30 is 84600) and the end sits five seconds
// under start plus minutes: 43200 + 3600 - 5 = 46795. Minutes above 99 become 99 in the caller's
// variable too; negative ones pass through unchanged. A multi-node visit is capped at 86395; at
// 23:50:20 that leaves 575 seconds, and AdjustedMinutes rounds 580 / 60 up to 10. With start
// 43200.5 the end 43795.5 rounds half to even to 43796, the start to 43200.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetTimeLimitTest,
    ::testing::Values(
        TimeCase{"multi_node_cut_before_midnight", true, 23, 30, 0, 0, 60, 60, 1795, 86395, 30, 84600},
        TimeCase{"single_node_runs_past_midnight", false, 23, 30, 0, 0, 60, 60, 3595, 88195, 0, 84600},
        TimeCase{"multi_node_with_time_to_spare", true, 12, 0, 0, 0, 60, 60, 3595, 46795, 0, 43200},
        TimeCase{"over_99_minutes", false, 12, 0, 0, 0, 150, 99, 5935, 49135, 0, 43200},
        TimeCase{"nonsense_minutes", true, 12, 0, 0, 0, 32699, 99, 5935, 49135, 0, 43200},
        TimeCase{"no_minutes", false, 12, 0, 0, 0, 0, 0, -5, 43195, 0, 43200},
        TimeCase{"negative_minutes", false, 12, 0, 0, 0, -32768, -32768, -1966085, -1922885, 0, 43200},
        TimeCase{"fraction_rounds_half_to_even", false, 12, 0, 0, 0.5, 10, 10, 595, 43796, 0, 43200},
        TimeCase{"cut_minutes_round_not_truncate", true, 23, 50, 20, 0.0, 30, 30, 575, 86395, 10, 85820},
        TimeCase{"after_the_cut", true, 23, 59, 58, 0.0, 30, 30, -3, 86395, 0, 86398}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- the sysop's console -------------------------------------------------------

TEST(SysopConsoleKind, FollowsWhereTheCallerIs) {
  using krv::ConsoleKind;
  struct Case {
    bool caller_on_line, caller_on_stdio, stdin_is_terminal;
    ConsoleKind want;
  };
  // Off the line, the console follows stdin: a terminal gives kTerminal, anything else
  // kHeadlessStdin. With the caller on the line and on stdio it is kHeadless either way; on the
  // line but not on stdio, a terminal stdin gives kTerminal and otherwise kHeadless.
  for (const Case& c : {Case{false, false, true, ConsoleKind::kTerminal},
                        Case{false, false, false, ConsoleKind::kHeadlessStdin},
                        Case{true, true, true, ConsoleKind::kHeadless},
                        Case{true, true, false, ConsoleKind::kHeadless},
                        Case{true, false, true, ConsoleKind::kTerminal},
                        Case{true, false, false, ConsoleKind::kHeadless}}) {
    EXPECT_EQ(krv::SysopConsoleKind(c.caller_on_line, c.caller_on_stdio, c.stdin_is_terminal), c.want)
        << c.caller_on_line << c.caller_on_stdio << c.stdin_is_terminal;
  }
}

TEST(SetCommandLine, JoinsTheWordsWithSpaces) {
  // Words are joined with single spaces, and an empty list gives empty text.
  krv::SetCommandLine({"VEXALORN.CFG", "LOCAL"});
  EXPECT_EQ(krv::CommandLineText(), "VEXALORN.CFG LOCAL");
  krv::SetCommandLine({});
  EXPECT_EQ(krv::CommandLineText(), "");
}

// ---- the whole start-up ----------------------------------------------------------

class DoorStartupFlowTest : public DoorStartupTest {
 protected:
  // A caller on the line with DOOR.SYS; `config` overrides lines.
  void PrepareCaller(bool colour, std::map<int, std::string> config = {}) {
    // Writes the configuration, a DOOR.SYS for john smith with 60 minutes, and a command line
    // naming only the configuration.
    WriteConfig(StdioConfig(config));
    WriteFile("DOOR.SYS", DoorSys("john smith", 60, colour));
    krv::SetCommandLineText("VEXALORN.CFG");
  }
};

TEST_F(DoorStartupFlowTest, ColourCallerSeesTheBannerAndPressesAKey) {
  // A colour caller gets the banner and one key press; the log-in line holds the name in capitals,
  // the time, the date, 38400 and Color.
  PrepareCaller(true);
  CallerTypes({"x"});
  ASSERT_FALSE(Ends(krv::DoorStartup));
  TakeSent();
  EXPECT_EQ(caller_screen.Text(1, 1, 26), "Vexa-Lorn Door Game, v4.0 ");
  EXPECT_EQ(caller_screen.Text(2, 1, 26), "------------------------- ");
  EXPECT_EQ(caller_screen.Text(4, 1, 22), "Single Node Operation ");
  EXPECT_EQ(caller_screen.Text(6, 1, 26), "------------------------- ");
  EXPECT_EQ(caller_screen.Text(8, 1, 28), "Press any key to continue...");
  EXPECT_EQ(krv::door.ErrorStage, krv::ErrorStage::kNone);
  EXPECT_EQ(krv::visit.SessionPhase, krv::VisitPhase::kStartup);
  EXPECT_EQ(krv::door.LogInLine, "IN: JOHN SMITH 12:00 12-12-2026 38400 Color");
  // The sysop's status line.
  EXPECT_NE(krv::Screen().Text(25).find("User: [JOHN SMITH "), std::string::npos);
  // The sysop's window ends at row 23, leaving row 25 for the status line.
  EXPECT_EQ(krv::Screen().WindowBottom(), 23);
  // Start-up installs the WriteLog hook.
  EXPECT_TRUE(static_cast<bool>(krv::Hooks().WriteLog));
}

TEST_F(DoorStartupFlowTest, MonoCallerChoosesAModeAndIsLoggedAsMono) {
  PrepareCaller(false);
  CallerTypes({"7", "c"});
  ASSERT_FALSE(Ends(krv::DoorStartup));
  TakeSent();
  EXPECT_EQ(krv::visit.DisplayMode, krv::DisplayMode::kColour);
  // The log-in line says Mono although the caller picked colour.
  EXPECT_EQ(krv::door.LogInLine, "IN: JOHN SMITH 12:00 12-12-2026 38400 Mono");
  EXPECT_EQ(caller_screen.Text(8, 1, 26), "(C) for Color And Graphics");
  EXPECT_EQ(caller_screen.Text(9, 1, 25), "(M) For Mono And Graphics");
  EXPECT_EQ(caller_screen.Text(10, 1, 33), "(A) Abort Game - No ANSI Graphics");
  EXPECT_EQ(caller_screen.Text(12, 1, 39), "Select to match your monitor & system: ");
  EXPECT_EQ(caller_screen.Text(13, 1, 28), std::string(28, ' '));  // no second key wait
}

TEST_F(DoorStartupFlowTest, DisplayModeChoices) {
  struct Case {
    std::string key;
    int mode, exit_reason;
  };
  // m and M both give mode 2 and C mode 1; a aborts with exit reason 5, and then the mode is not
  // checked.
  for (const Case& c : {Case{"m", 2, 0}, Case{"M", 2, 0}, Case{"C", 1, 0}, Case{"a", 0, 5}}) {
    SCOPED_TRACE(c.key);
    // Each DoorStartup run changes visit and door state, so both, and the exit reason, are reset
    // before the next case.
    krv::ResetVisitState();
    krv::ResetDoorState();
    exit_door_reason = 0;
    PrepareCaller(false);
    CallerTypes({"x", c.key});
    EXPECT_EQ(Ends(krv::DoorStartup), c.exit_reason != 0);
    EXPECT_EQ(exit_door_reason, c.exit_reason);
    if (c.exit_reason == 0) {
      EXPECT_EQ(krv::visit.DisplayMode, static_cast<krv::DisplayMode>(c.mode));
    }
  }
}

TEST_F(DoorStartupFlowTest, MultiNodeVisitNearMidnightAsksFirst) {
  clock.SetTimeOfDay(23, 30, 0);
  PrepareCaller(true, {{2, "Y"}});
  CallerTypes({"q", "y"});
  ASSERT_FALSE(Ends(krv::DoorStartup));
  TakeSent();
  EXPECT_EQ(caller_screen.Text(4, 1, 21), "Multi-Node Operation ");
  EXPECT_EQ(caller_screen.Text(8, 1, 71),
            "Your time has been adjusted to 30 minutes for Maintenance at midnight. ");
  EXPECT_EQ(caller_screen.Text(10, 1, 37), "Do you wish to proceed [Y]es / [N]o ?");
  // A colour caller who answered gets no "Press any key".
  EXPECT_EQ(caller_screen.Text(12, 1, 10), std::string(10, ' '));
  EXPECT_EQ(krv::visit.SessionEnd, 86395);
}

TEST_F(DoorStartupFlowTest, DecliningTheMidnightCutEndsTheVisit) {
  clock.SetTimeOfDay(23, 30, 0);
  PrepareCaller(true, {{2, "Y"}});
  CallerTypes({"N"});
  // Answering N ends the door with exit reason 6.
  ASSERT_TRUE(Ends(krv::DoorStartup));
  EXPECT_EQ(exit_door_reason, 6);
}

TEST_F(DoorStartupFlowTest, SingleNodeNearMidnightIsNotAsked) {
  clock.SetTimeOfDay(23, 30, 0);
  PrepareCaller(true);
  CallerTypes({"x"});
  ASSERT_FALSE(Ends(krv::DoorStartup));
  TakeSent();
  EXPECT_EQ(krv::visit.AdjustedMinutes, 0);
  EXPECT_EQ(caller_screen.Text(8, 1, 28), "Press any key to continue...");
}

TEST_F(DoorStartupFlowTest, LocalGameShowsEverythingOnTheSysopsScreenOnly) {
  WriteConfig(StdioConfig());
  // LOCAL on the command line sends nothing to a caller: the sysop's screen shows the banner, the
  // sysop's key answers the prompt, and the log-in line names SAM SYSOP with Local.
  krv::SetCommandLineText("VEXALORN.CFG LOCAL");
  SysopTypes({"x"});
  ASSERT_FALSE(Ends(krv::DoorStartup));
  EXPECT_EQ(TakeSent(), "");
  EXPECT_TRUE(krv::visit.LocalMode);
  EXPECT_EQ(LocalRow(1), "Vexa-Lorn Door Game, v4.0");
  EXPECT_EQ(LocalRow(8), "Press any key to continue...");
  EXPECT_EQ(krv::door.LogInLine, "IN: SAM SYSOP 12:00 12-12-2026 Local Color");
  ASSERT_TRUE(console_started.has_value());
  // The sysop's console is started, and not as kHeadless.
  EXPECT_NE(*console_started, krv::ConsoleKind::kHeadless);
}

}  // namespace
