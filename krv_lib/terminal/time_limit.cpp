#include "krv_lib/terminal/time_limit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/pause.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/status_line.h"
#include "krv_lib/terminal/visit_end.h"
#include "session_state.h"

namespace krv {
namespace {

constexpr int kSecondsPerDay = 86400;
// Waits end this far past the moment they aim at, so the rounded day clock
// has surely moved on when the door looks again.
constexpr double kWakeMargin = 0.001;

// The day clock counted on from the session's start: after midnight the
// clock restarts at 0 and the day's length is added back. A multi-node visit
// is cut to end before midnight, so for it a smaller clock can only mean the
// check came late and the time is over; the same rule gives that.
double SessionClock() {
  double now = DayClock();
  if (RoundHalfEven(now) < session.SessionStart) now += kSecondsPerDay;
  return now;
}

int FloorMinutes(std::int32_t seconds) {
  return static_cast<int>(std::floor(seconds / 60.0));
}

void RingBell() { PutNext(-1, -1, "\a"); }

}  // namespace

void CheckTimeLimit(int forced) {
  std::int32_t now = RoundHalfEven(SessionClock());
  session.SecondsLeft = session.SessionEnd - now;
  session.MinutesLeft = FloorMinutes(session.SecondsLeft);
  if (forced == 0 && session.MinutesLeft == session.LastShownMinutes) return;
  session.LastShownMinutes = session.MinutesLeft;

  if (session.SecondsLeft <= 0) {
    // During start-up the visit goes on to the game, which then ends it;
    // the reason is noted now all the same.
    NoteExitReason(ExitReason::kTimeLimit);
    if (session.SessionPhase == 2) {
      PutText(1, 1, 16, 0, 0);
      PutAt(1, 1, 4, 0, "Time Limit has been Exceeded!");
      ExitDoor(ExitReason::kTimeLimit);
    }
  }

  int saved_fg = session.CurrentFg;
  int saved_bg = session.CurrentBg;
  LocalScreen& screen = Screen();
  int saved_row = screen.CursorRow();
  int saved_col = screen.CursorCol();
  ShowStatusMinutes(session.MinutesLeft);

  if (BoardShown()) {
    const TimeBoxPlace& box = Hooks().TimeBox;
    if (session.SessionPhase == 2) {
      long spent = RoundHalfEven((now - session.SessionStart) / 60.0);
      PutAt(box.in_row, box.in_col, box.fg, box.bg, std::to_string(spent) + " ");
      std::string left = std::to_string(session.MinutesLeft);
      if (session.MinutesLeft < 10) left += " ";
      PutAt(box.out_row, box.out_col, box.fg, box.bg, left);
    }
    if (session.MinutesLeft < 4) session.WarningDue = true;
  }

  session.CurrentFg = saved_fg;
  session.CurrentBg = saved_bg;
  PutText(saved_row, saved_col, session.CurrentFg, session.CurrentBg, 0);
  screen.ShowCursor(true);
}

double SecondsUntilNextMinuteChange() {
  double now = SessionClock();
  std::int32_t rounded = RoundHalfEven(now);
  std::int32_t left = session.SessionEnd - rounded;
  // MinutesLeft drops when the seconds left go below the next multiple of
  // 60; the rounded clock reaches that second half a second early.
  std::int32_t change_at = rounded + (left - 60 * FloorMinutes(left)) + 1;
  return std::max(0.0, change_at - 0.5 - now) + kWakeMargin;
}

void ShowTimeWarning() {
  session.WarningDue = false;
  if (!BoardShown()) return;
  if (Hooks().ClearPanel) Hooks().ClearPanel();
  PutAt(14, 14, 12, 0, "Warning !");
  RingBell();
  PutAt(15, 9, 14, -1, std::to_string(session.MinutesLeft));
  RingBell();
  PutNext(11, -1, " Minutes Remaining");
  RingBell();
  Pause(3, 1);
  if (Hooks().ShowHelpPanel) Hooks().ShowHelpPanel();
}

void TimeUp() {
  double day_clock = DayClock();
  long cap = RoundHalfEven(kSecondsPerDay - day_clock);
  if (session.MultiNode) cap -= 5;
  else cap = std::min(cap, 5940L);
  if (session.SecondsLeft < cap && session.SecondsLeft < 5880) {
    session.MinutesLeft += 1;
    session.SecondsLeft += 60;
    session.SessionEnd += 60;
    session.LastActivity = RoundHalfEven(day_clock);
  }
  CheckTimeLimit(1);
}

void TimeDown() {
  if (session.SecondsLeft > 60) {
    session.MinutesLeft -= 1;
    session.SecondsLeft -= 60;
    session.SessionEnd -= 60;
    session.LastActivity = RoundHalfEven(DayClock());
  }
  CheckTimeLimit(1);
}

}  // namespace krv
