/*
 * Tests the watchdogs that can end or reshape a visit from inside the terminal layer: carrier
 * loss, the hangup signal, the time limit, the sysop keys, the status line, the time warning and
 * pauses. The fixture swaps the ExitDoor and WriteLog hooks for recorders, and Ends reports
 * whether a call ended the visit, so each test can see which path ran and with which reason. Time
 * comes from the fixture clock, which can be set to a time of day, advanced and queried for the
 * waits made. This puts minute boundaries and midnight at exact seconds. Output is read back from
 * the local Screen() and, after TakeSent, from caller_screen.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/stdio_connection.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/pause.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/status_line.h"
#include "krv_lib/terminal/sysop_keys.h"
#include "krv_lib/terminal/time_limit.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/terminal_fixture.h"

namespace {

using krv::Screen;

class SessionWatchTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    // Each hook records the reason as an int, so the vectors can be compared with plain literal
    // lists.
    krv::Hooks().ExitDoor = [this](krv::ExitReason reason) { exit_reasons.push_back(static_cast<int>(reason)); };
    krv::Hooks().WriteLog = [this](krv::ExitReason reason) { logged.push_back(static_cast<int>(reason)); };
  }

  // A visit that began at hh:mm:00 with `minutes`, cut as start-up cuts a
  // multi-node visit at 23:59:55.
  void StartAt(int hour, int minute, int minutes, bool multi_node) {
    // Seconds are zero, so the session start falls on the minute.
    clock.SetTimeOfDay(hour, minute, 0);
    krv::visit.MultiNode = multi_node;
    StartSession(minutes);
    // For example, a visit begun at 23:50 (85800 s) with 30 minutes would end at 87600. It is cut
    // to 86395, which leaves 86395 - 85800 = 595 seconds.
    if (multi_node && krv::visit.SessionEnd > 86395) {
      krv::visit.SessionEnd = 86395;
      krv::visit.SecondsLeft = 86395 - krv::visit.SessionStart;
    }
  }

  // Reasons passed to ExitDoor, in call order; an empty vector means the ending hook was not
  // reached.
  std::vector<int> exit_reasons;
  // Reasons passed to WriteLog; this differs from exit_reasons when an ending logs but skips the
  // game's ending.
  std::vector<int> logged;
};

// ---- carrier ------------------------------------------------------------

TEST_F(SessionWatchTest, CarrierLostDuringOutputEndsTheVisitOnTheLocalScreen) {
  Screen().Put(24, 3, 'B', 0x70);  // the status line goes too
  // From now on the next carrier check sees the line as dropped.
  caller().DropCarrier();
  EXPECT_TRUE(Ends([] { krv::PutAt(5, 5, krv::Colour::kGrey, krv::Colour::kBlack, "never sent"); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{8});
  EXPECT_TRUE(krv::visit.LocalMode);
  // The loss notice goes on row 23 in 0x0c, the status line is wiped and the window grows back to
  // the full 25 rows.
  EXPECT_EQ(Screen().Text(23, 1, 19), "Carrier Dropped !!!");
  EXPECT_EQ(Screen().At(23, 1).attr, 0x0c);
  EXPECT_EQ(Screen().At(24, 3).ch, ' ');
  EXPECT_EQ(Screen().WindowBottom(), 25);
}

TEST_F(SessionWatchTest, EveryOutputCallWatchesTheCarrier) {
  // Includes calls that have nothing to send, to show that the carrier check runs before the
  // output is built.
  const struct {
    const char* name;
    void (*call)();
  } cases[] = {
      {"SetColor with no colour", [] { krv::SetColor(krv::Colour::kKeep, krv::Colour::kKeep); }},
      {"SetColor", [] { krv::SetColor(krv::Colour::kGrey, krv::Colour::kBlack); }},
      {"PutText with nothing", [] { krv::PutText(-1, -1, krv::Colour::kKeep, krv::Colour::kKeep, krv::LineEnd::kNone); }},
      {"ClearLineFrom", [] { krv::ClearLineFrom(3, 3); }},
  };
  caller().DropCarrier();
  for (const auto& c : cases) {
    krv::visit.LocalMode = false;  // as before the first loss was seen
    // A closed line turns the carrier watch off (see NoPortMeansNoCarrierWatch), so it is reopened
    // before each case.
    krv::visit.LineOpen = true;
    exit_reasons.clear();
    EXPECT_TRUE(Ends(c.call)) << c.name;
    EXPECT_EQ(exit_reasons, std::vector<int>{8}) << c.name;
  }
}

TEST_F(SessionWatchTest, CarrierLostWhileWaitingForAKeyEndsTheVisit) {
  // The drop happens during GetKey's wait, not before it, so the key loop itself must notice.
  WhileWaiting([this] { caller().DropCarrier(); });
  EXPECT_TRUE(Ends([] { krv::GetKey(krv::KeyClass::kAny); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{8});
}

TEST_F(SessionWatchTest, InputLeftOnADroppedLineNoLongerWakesTheDoor) {
  // The visit's ending runs with the line still installed; whatever it
  // waits for, keys left on the dead line must not wake it, as nothing
  // reads them any more.
  bool woke = true;
  // The ending hook records whether a wait of 5 reports input. The "x" was fed before the drop, so
  // it is still on the line.
  krv::Hooks().ExitDoor = [&woke](krv::ExitReason) { woke = krv::WaitForInput(5); };
  caller().Feed("x");
  caller().DropCarrier();
  EXPECT_TRUE(Ends([] { krv::CheckCarrier(); }));
  EXPECT_FALSE(woke);
}

TEST_F(SessionWatchTest, NoPortMeansNoCarrierWatch) {
  caller().DropCarrier();
  // With LineOpen false, CheckCarrier does not look at the dropped carrier at all.
  krv::visit.LineOpen = false;
  EXPECT_FALSE(Ends([] { krv::CheckCarrier(); }));
  EXPECT_TRUE(exit_reasons.empty());
}

TEST_F(SessionWatchTest, HangupSignalWhileIdleEndsTheVisitInsteadOfWaitingOn) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local session" : "caller on the line");
    exit_reasons.clear();
    krv::visit.ExitReason = krv::ExitReason::kNone;
    krv::visit.LocalMode = local;
    // Handlers are installed on each pass, so both passes run with the same setup.
    krv::InstallSignalHandlers();
    WhileWaiting([] { std::raise(SIGHUP); });
    bool ended = Ends([] { krv::GetKey(krv::KeyClass::kAny); });
    // Cleared even if the check failed, so the second pass starts without a pending hangup.
    krv::ClearHangupSignal();
    EXPECT_TRUE(ended);
    EXPECT_EQ(exit_reasons, std::vector<int>{8});
    // A handful of waits at most shows GetKey left its loop instead of waiting on for a key.
    EXPECT_LE(clock.waits.size(), 3u);
    clock.waits.clear();
  }
}

// ---- time limit -------------------------------------------------------------

struct TimeCheck {
  // Time of day to set before the check.
  int hour, minute, second;
  int minutes_left;  // expected when the visit goes on
  // Whether this check must end the visit.
  bool ends;
};

TEST_F(SessionWatchTest, SingleNodeVisitRunsOnPastMidnight) {
  // Starting at 23:50 with 30 minutes, the single-node visit runs to 00:20 the next day with no
  // cut.
  StartAt(23, 50, 30, false);
  const TimeCheck checks[] = {
      {23, 59, 59, 20, false}, {0, 0, 0, 20, false}, {0, 10, 0, 10, false},
      {0, 19, 30, 0, false},   {0, 20, 0, 0, true},
  };
  for (const TimeCheck& c : checks) {
    clock.SetTimeOfDay(c.hour, c.minute, c.second);
    bool ended = Ends([] { krv::CheckTimeLimit(krv::TimeCheck::kForced); });
    EXPECT_EQ(ended, c.ends) << c.hour << ":" << c.minute << ":" << c.second;
    EXPECT_EQ(krv::visit.MinutesLeft, c.minutes_left) << c.hour << ":" << c.minute;
  }
  // Only the final check ends the visit, so exactly one reason is recorded.
  EXPECT_EQ(exit_reasons, std::vector<int>{9});
}

TEST_F(SessionWatchTest, MultiNodeVisitEndsBeforeMidnight) {
  StartAt(23, 50, 30, true);
  const TimeCheck checks[] = {
      {23, 55, 0, 4, false},
      {23, 59, 0, 0, false},
      {23, 59, 55, 0, false},  // unforced, same minute: no full check yet
      {23, 59, 56, -1, true},
  };
  for (const TimeCheck& c : checks) {
    clock.SetTimeOfDay(c.hour, c.minute, c.second);
    EXPECT_EQ(Ends([] { krv::CheckTimeLimit(krv::TimeCheck::kWhenMinutesChange); }), c.ends) << c.minute << ":" << c.second;
    EXPECT_EQ(krv::visit.MinutesLeft, c.minutes_left);
  }
  EXPECT_EQ(exit_reasons, std::vector<int>{9});
}

TEST_F(SessionWatchTest, MultiNodeCheckThatComesAfterMidnightStillEndsTheVisit) {
  // Nothing checked the time between 23:59:55 and midnight (a long file
  // wait, say): the visit must not gain a whole day.
  StartAt(23, 50, 30, true);
  // Three seconds into the new day looks like an early time of day, yet the check must still treat
  // it as past the cut.
  clock.SetTimeOfDay(0, 0, 3);
  EXPECT_TRUE(Ends([] { krv::CheckTimeLimit(krv::TimeCheck::kWhenMinutesChange); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{9});
}

TEST_F(SessionWatchTest, TimeUpInStartUpWaitsForTheGame) {
  // A zero-minute visit in start-up: the time is up as soon as the clock moves.
  StartSession(0);
  krv::visit.SessionPhase = krv::VisitPhase::kStartup;
  clock.Advance(1);
  EXPECT_FALSE(Ends([] { krv::CheckTimeLimit(krv::TimeCheck::kWhenMinutesChange); }));
  // The reason is recorded, but the visit is not ended while start-up is still running.
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kTimeLimit);
  krv::visit.SessionPhase = krv::VisitPhase::kGame;
  // Once the game phase begins, a forced check ends the visit and sends the message in red (4).
  EXPECT_TRUE(Ends([] { krv::CheckTimeLimit(krv::TimeCheck::kForced); }));
  TakeSent();
  EXPECT_EQ(caller_screen.Text(1, 1, 29), "Time Limit has been Exceeded!");
  EXPECT_EQ(caller_screen.Foreground(1, 1), 4);
}

TEST_F(SessionWatchTest, UnforcedCheckWithinTheMinuteDoesNothing) {
  // 0.4 s is still within the first minute, so an unforced check has nothing to redraw.
  clock.Advance(0.4);
  auto version = Screen().Version();
  krv::CheckTimeLimit(krv::TimeCheck::kWhenMinutesChange);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Screen().Version(), version);
}

TEST_F(SessionWatchTest, FullCheckRewritesTheDisplaysAndPutsEverythingBack) {
  board_shown = true;
  StartSession(45);
  // 2700 - 90 = 2610 s are left, which shows as 43 minutes.
  clock.Advance(90);  // 43 minutes 30 seconds left, 1.5 minutes spent
  krv::SetColor(krv::Colour::kLightGreen, krv::Colour::kBlue);
  Screen().MoveCursor(7, 33);
  TakeSent();

  krv::CheckTimeLimit(krv::TimeCheck::kWhenMinutesChange);

  EXPECT_EQ(Screen().Text(24, 75, 5), " 43  ");
  // The local status line (row 24) gets the new minutes in 0x70. The caller's copy of that row
  // stays blank.
  EXPECT_EQ(Screen().At(24, 75).attr, 0x70);
  TakeSent();
  EXPECT_EQ(caller_screen.Text(10, 15, 2), "2 ");  // 1.5 rounds to the even 2
  EXPECT_EQ(caller_screen.Text(10, 29, 3), "43 ");
  // The caller's time box at row 10 shows minutes spent at column 15 and minutes left at column
  // 29, in light cyan (11).
  EXPECT_EQ(caller_screen.Foreground(10, 29), 11);
  EXPECT_EQ(caller_screen.Text(24, 75, 5), "     ");  // the status line is the sysop's
  EXPECT_EQ(caller_screen.CursorRow(), 7);
  EXPECT_EQ(caller_screen.CursorCol(), 33);
  EXPECT_EQ(Screen().CursorRow(), 7);
  EXPECT_EQ(Screen().CursorCol(), 33);
  EXPECT_EQ(krv::visit.CurrentFg, krv::Colour::kLightGreen);
  EXPECT_EQ(krv::visit.CurrentBg, krv::Colour::kBlue);
  // Cursor, visit colours and local attribute are all put back: 0x1a is Attr(10, 1), light green
  // on blue.
  EXPECT_EQ(Screen().Attribute(), 0x1a);
  EXPECT_EQ(Screen().WindowBottom(), 23);
  // 43 minutes is well above the warning threshold.
  EXPECT_FALSE(krv::visit.WarningDue);
}

TEST_F(SessionWatchTest, TimeBoxTextsAndWarning) {
  const struct {
    int seconds_left;
    std::string shown;
    bool warning;
  } cases[] = {
      {45 * 60, "45", false}, {7 * 60 + 30, "7 ", false}, {4 * 60, "4 ", false},
      {3 * 60 + 59, "3 ", true},
  };
  board_shown = true;
  for (const auto& c : cases) {
    krv::visit.SessionEnd = krv::visit.SessionStart + c.seconds_left;
    // Reset each time, because the flag stays set once a check has raised it.
    krv::visit.WarningDue = false;
    krv::CheckTimeLimit(krv::TimeCheck::kForced);
    TakeSent();
    EXPECT_EQ(caller_screen.Text(10, 29, 2), c.shown) << c.seconds_left;
    EXPECT_EQ(krv::visit.WarningDue, c.warning) << c.seconds_left;
  }
}

TEST_F(SessionWatchTest, WaitUntilTheMinutesLeftChange) {
  // However the seconds left and the clock's fraction fall, waking after
  // the computed time finds MinutesLeft changed, and not a moment earlier.
  krv::visit.SessionPhase = krv::VisitPhase::kStartup;  // the checks below must not end the visit
  // Values around whole minutes, one second, zero and a negative remainder, each tried against
  // several clock fractions.
  for (int left : {3600, 3599, 3541, 3540, 121, 61, 60, 1, 0, -30}) {
    for (double fraction : {0.0, 0.3, 0.5, 0.7}) {
      clock.SetTimeOfDay(12, 0, 0, fraction);
      krv::visit.SessionEnd = krv::visit.SessionStart + left;
      krv::CheckTimeLimit(krv::TimeCheck::kForced);
      int before = krv::visit.MinutesLeft;
      double wait = krv::SecondsUntilNextMinuteChange();
      // Even when the minutes left have just changed, the wait stays within a minute plus rounding
      // slack.
      EXPECT_LE(wait, 60.001) << left << " " << fraction;
      // Stopping 10 ms short must leave MinutesLeft as it was; the next 10 ms must take it down by
      // exactly one.
      clock.Advance(wait - 0.01);
      krv::CheckTimeLimit(krv::TimeCheck::kForced);
      EXPECT_EQ(krv::visit.MinutesLeft, before) << left << " " << fraction;
      clock.Advance(0.01);
      krv::CheckTimeLimit(krv::TimeCheck::kForced);
      EXPECT_EQ(krv::visit.MinutesLeft, before - 1) << left << " " << fraction;
    }
  }
}

// ---- sysop keys -------------------------------------------------------------

TEST_F(SessionWatchTest, TimeUpAndDownStayWithinTheirCaps) {
  const struct {
    const char* name;
    char key;
    bool multi_node;
    int hour, minute;
    int seconds_left, expected;
  } cases[] = {
      {"F1 at 98 minutes", ';', false, 12, 0, 5880, 5880},
      {"F1 at 97 minutes", ';', false, 12, 0, 5820, 5880},
      {"F1 just below 98", ';', false, 12, 0, 5879, 5939},
      {"F1 near midnight, more left than the day", ';', false, 23, 50, 720, 720},
      {"F1 near midnight", ';', false, 23, 50, 540, 600},
      {"F1 multi-node, at the cut", ';', true, 23, 50, 595, 595},
      {"F1 multi-node, before the cut", ';', true, 23, 50, 594, 654},
      {"F2 at 61 seconds", '<', false, 12, 0, 61, 1},
      {"F2 at 60 seconds", '<', false, 12, 0, 60, 60},
  };
  board_shown = true;
  for (const auto& c : cases) {
    clock.SetTimeOfDay(c.hour, c.minute, 0);
    krv::visit.MultiNode = c.multi_node;
    // The start is set directly to the time of day, so the day-end caps come out to exact seconds.
    krv::visit.SessionStart = c.hour * 3600 + c.minute * 60;
    krv::visit.SessionEnd = krv::visit.SessionStart + c.seconds_left;
    krv::visit.SecondsLeft = c.seconds_left;
    krv::visit.LastActivity = 0;
    krv::HandleSysopKey(c.key);
    EXPECT_EQ(krv::visit.SecondsLeft, c.expected) << c.name;
    EXPECT_EQ(krv::visit.MinutesLeft, c.expected / 60) << c.name;
    // LastActivity is touched exactly when a key changed the time.
    EXPECT_EQ(krv::visit.LastActivity != 0, c.expected != c.seconds_left) << c.name;
  }
}

TEST_F(SessionWatchTest, TimeKeysNeedTheBoard) {
  // Without the board shown, neither time key changes the 3600 s nor sends anything.
  board_shown = false;
  krv::HandleSysopKey(';');
  krv::HandleSysopKey('<');
  EXPECT_EQ(krv::visit.SecondsLeft, 3600);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(SessionWatchTest, F10LogsAndEndsWithoutTheRecordUpdate) {
  // 'D' is the key code for F10.
  EXPECT_TRUE(Ends([] { krv::HandleSysopKey('D'); }));
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kSysopForcedOff);
  EXPECT_EQ(logged, std::vector<int>{10});
  // WriteLog still receives 10, but the ExitDoor hook does not run.
  EXPECT_TRUE(exit_reasons.empty());  // the game's ending (records) is skipped
  EXPECT_TRUE(caller().closed());
  EXPECT_FALSE(krv::visit.LineOpen);
  TakeSent();
  EXPECT_EQ(caller_screen.Text(1, 1, 34), "Sysop forcing you back to BBS.....");
  EXPECT_EQ(caller_screen.Foreground(1, 1), 12);
  // The caller sees the message in light red (12); the local attribute goes back to 0x07.
  EXPECT_EQ(Screen().Attribute(), 0x07);
}

TEST_F(SessionWatchTest, EndingWithoutAnInstalledEndingClosesTheLine) {
  // Default-constructed hooks: ExitDoor must still end the visit and close the line on its own.
  krv::Hooks() = krv::SessionHooks{};
  EXPECT_TRUE(Ends([] { krv::ExitDoor(krv::ExitReason::kNone); }));
  EXPECT_TRUE(caller().closed());
  EXPECT_FALSE(krv::visit.LineOpen);
}

// ---- status line and warning ---------------------------------------------------

// An 80-column row with each text placed at its column.
std::string Row(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(80, ' ');
  // Columns are 1-based, hence col - 1. Each text must fit inside the 80 columns.
  for (const auto& [col, text] : texts) row.replace(col - 1, text.size(), text);
  return row;
}

TEST_F(SessionWatchTest, StatusLine) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"JOHN SMITH", "User: [JOHN SMITH ********]"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "User: [ABCDEFGHIJKLMNOPQRS ]"},
      {"ABCDEFGHIJKLMNOPQR", "User: [ABCDEFGHIJKLMNOPQR ]"},
  };
  for (const auto& c : cases) {
    // The stray cell shows that drawing the status line also clears the text window.
    Screen().Put(5, 5, 'x', 0x07);
    krv::visit.UserName = c.name;
    krv::visit.BaudText = "2400";
    // 2759 s are shown as 45 minutes, because the leftover seconds are dropped.
    krv::visit.SecondsLeft = 45 * 60 + 59;
    krv::DrawStatusLine();
    EXPECT_EQ(Screen().Text(24), Row({{3, "Baud: 2400"}, {32, "Vexa-Lorn v4.0"}, {65, "     Time:"}, {75, " 45 "}}));
    EXPECT_EQ(Screen().Text(25), Row({{3, c.shown},
                                      {32, "[F1]=TimeUp"},
                                      {45, "[F2]=TimeDn"},
                                      {58, "[F7]=Chat"},
                                      {69, "[F10]=BBS"}}))
        << c.name;
    EXPECT_EQ(Screen().At(24, 1).attr, 0x70);
    EXPECT_EQ(Screen().At(25, 80).attr, 0x70);
    EXPECT_EQ(Screen().At(5, 5).ch, ' ');
    EXPECT_EQ(krv::visit.MinutesLeft, 45);
    // The text window is left at rows 1–23 with the cursor at its home, so rows 24–25 stay the
    // status line.
    EXPECT_EQ(Screen().WindowTop(), 1);
    EXPECT_EQ(Screen().WindowBottom(), 23);
    EXPECT_EQ(Screen().CursorRow(), 1);
    EXPECT_EQ(Screen().CursorCol(), 1);
  }
  // The status line is local only; the caller receives none of it.
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(SessionWatchTest, TimeWarningOnTheBoardPanel) {
  int panel_cleared = 0;
  int help_drawn = 0;
  // The panel hooks only count calls, so the test can check that each runs once.
  krv::Hooks().ClearPanel = [&] { ++panel_cleared; };
  krv::Hooks().ShowHelpPanel = [&] { ++help_drawn; };
  board_shown = true;
  krv::visit.MinutesLeft = 2;
  krv::visit.WarningDue = true;
  // DayClock reads the fixture clock, so the 3 s measured below is the warning's own pause.
  double start = krv::DayClock();

  krv::ShowTimeWarning();

  EXPECT_FALSE(krv::visit.WarningDue);
  EXPECT_EQ(panel_cleared, 1);
  EXPECT_EQ(help_drawn, 1);
  EXPECT_NEAR(krv::DayClock() - start, 3.0, 0.01);
  std::string sent = TakeSent();
  // No bell is sent with the warning.
  EXPECT_EQ(sent.find('\a'), std::string::npos);
  EXPECT_EQ(caller_screen.Text(14, 14, 9), "Warning !");
  EXPECT_EQ(caller_screen.Foreground(14, 14), 12);
  EXPECT_EQ(caller_screen.Text(15, 9, 19), "2 Minutes Remaining");
  EXPECT_EQ(caller_screen.Foreground(15, 9), 14);
  // The minute count is in yellow (14) and the words after it are in light cyan (11).
  EXPECT_EQ(caller_screen.Foreground(15, 10), 11);
}

TEST_F(SessionWatchTest, TimeWarningOffTheBoardOnlyClearsTheFlag) {
  bool hooked = false;
  // Off the board the warning only clears the flag: no hooks run and nothing is sent.
  krv::Hooks().ClearPanel = [&] { hooked = true; };
  krv::visit.WarningDue = true;
  krv::ShowTimeWarning();
  EXPECT_FALSE(krv::visit.WarningDue);
  EXPECT_FALSE(hooked);
  EXPECT_EQ(TakeSent(), "");
}

// ---- pause ------------------------------------------------------------------------

TEST_F(SessionWatchTest, UnbreakablePauseSleepsThroughKeys) {
  double start = krv::DayClock();
  // The key is typed during the pause.
  CallerTypes({"x"});
  krv::Pause(2, krv::PauseKind::kSleepThroughKeys);
  EXPECT_NEAR(krv::DayClock() - start, 2.0, 1e-6);
  EXPECT_EQ(krv::visit.InKey, "");
  // The key is neither read into InKey nor taken off the line.
  EXPECT_TRUE(caller().DataWaiting());
  // The pause sleeps in a few long waits rather than polling.
  EXPECT_LE(clock.waits.size(), 3u);
}

TEST_F(SessionWatchTest, BreakablePauseEndsAtTheFirstKeyAndKeepsIt) {
  caller().Feed("old");  // typed before the pause: dropped
  double start = krv::DayClock();
  CallerTypes({"k"});
  // The key cuts the pause short and is kept in InKey.
  krv::Pause(2, krv::PauseKind::kKeyEndsIt);
  EXPECT_EQ(krv::visit.InKey, "k");
  EXPECT_LT(krv::DayClock() - start, 2.0);
}

TEST_F(SessionWatchTest, PauseOnALineAtItsEndReturnsAtOnceWithoutSpinning) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  close(in[1]);  // the caller's side has gone: the line reads as ready for ever
  // The door's connection now reads from the pipe whose write end is closed.
  krv::UseConnection(std::make_unique<krv::StdioConnection>(in[0], out[1]));
  for (int breakable : {0, 1}) {
    SCOPED_TRACE(breakable);
    clock.waits.clear();
    double start = krv::DayClock();
    krv::Pause(3, static_cast<krv::PauseKind>(breakable));
    // No time passes and at most one wait is made, so neither kind of pause loops on the
    // ever-ready line.
    EXPECT_EQ(krv::DayClock() - start, 0.0);
    EXPECT_LE(clock.waits.size(), 1u);
  }
  // The door's connection is detached before the pipe ends are closed.
  krv::UseConnection(nullptr);
  for (int fd : {in[0], out[0], out[1]}) close(fd);
}

TEST_F(SessionWatchTest, PauseAcrossMidnightLastsItsLength) {
  for (int breakable : {0, 1}) {
    clock.SetTimeOfDay(23, 59, 59);
    clock.waits.clear();
    krv::Pause(3, static_cast<krv::PauseKind>(breakable));
    // A 3 s pause begun at 23:59:59 ends at 00:00:02, so DayClock wraps to 2.0.
    EXPECT_NEAR(krv::DayClock(), 2.0, 1e-6) << breakable;
    double waited = std::accumulate(clock.waits.begin(), clock.waits.end(), 0.0);
    // The waits still sum to the full 3 s, so the wrap does not shorten or stretch the pause.
    EXPECT_NEAR(waited, 3.0, 1e-6) << breakable;
  }
}

}  // namespace
