#include "krv_lib/terminal/time_limit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/pause.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/status_line.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

constexpr int kSecondsPerDay = 86400;
// The multi-node visit must be over by 23:59:55, before the next day's
// maintenance of the shared score files.
constexpr double kLastSecondOfVisits = 86400.0 - 5.0;
// Waits end this far past the moment they aim at, so the rounded day clock
// has surely moved on when the door looks again.
constexpr double kWakeMargin = 0.001;

// The day clock counted on from the session's start: after midnight the
// clock restarts at 0 and the day's length is added back. A multi-node visit
// is cut to end before midnight, so for it a smaller clock can only mean the
// check came late and the time is over; the same rule gives that.
double SessionClock() {
  double now = DayClock();
  if (RoundHalfEven(now) < visit.SessionStart) now += kSecondsPerDay;
  return now;
}

int FloorMinutes(std::int32_t seconds) {
  return static_cast<int>(std::floor(seconds / 60.0));
}

void RingBell() { PutNext(kKeep, kKeep, "\a"); }

}  // namespace

void StartTimeLimit(int& minutes) {
  if (minutes > 99) minutes = 99;
  // Minutes come from 16-bit values, so 32 bits hold their seconds; the
  // 64-bit product only guards against a caller passing anything wider.
  std::int64_t seconds = static_cast<std::int64_t>(minutes) * 60 - 5;
  visit.SecondsLeft = seconds < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(seconds);

  double now = DayClock();
  double until_cut = kLastSecondOfVisits - now;
  auto seconds_until_cut = static_cast<std::int32_t>(RoundHalfEven(until_cut));
  if (visit.MultiNode && seconds_until_cut < visit.SecondsLeft) {
    visit.AdjustedMinutes = static_cast<std::int32_t>(RoundHalfEven(until_cut / 60.0));
    visit.SecondsLeft = seconds_until_cut;
    visit.SessionEnd = static_cast<std::int32_t>(kLastSecondOfVisits);
  } else {
    visit.AdjustedMinutes = 0;
    visit.SessionEnd = static_cast<std::int32_t>(RoundHalfEven(now + visit.SecondsLeft));
  }
  visit.SessionStart = static_cast<std::int32_t>(RoundHalfEven(now));
}

void CheckTimeLimit(TimeCheck check) {
  std::int32_t now = RoundHalfEven(SessionClock());
  visit.SecondsLeft = visit.SessionEnd - now;
  visit.MinutesLeft = FloorMinutes(visit.SecondsLeft);
  if (check == TimeCheck::kWhenMinutesChange && visit.MinutesLeft == visit.LastShownMinutes) return;
  visit.LastShownMinutes = visit.MinutesLeft;

  if (visit.SecondsLeft <= 0) {
    // During start-up the visit goes on to the game, which then ends it;
    // the reason is noted now all the same.
    NoteExitReason(ExitReason::kTimeLimit);
    if (visit.SessionPhase == VisitPhase::kGame) {
      PutText(1, 1, kClearScreen, kBlack, LineEnd::kNone);
      PutAt(1, 1, kRed, kBlack, "Time Limit has been Exceeded!");
      ExitDoor(ExitReason::kTimeLimit);
    }
  }

  Colour saved_fg = visit.CurrentFg;
  Colour saved_bg = visit.CurrentBg;
  LocalScreen& screen = Screen();
  int saved_row = screen.CursorRow();
  int saved_col = screen.CursorCol();
  ShowStatusMinutes(visit.MinutesLeft);

  if (BoardShown()) {
    const TimeBoxPlace& box = Hooks().TimeBox;
    if (visit.SessionPhase == VisitPhase::kGame) {
      long spent = RoundHalfEven((now - visit.SessionStart) / 60.0);
      PutAt(box.in_row, box.in_col, box.fg, box.bg, std::to_string(spent) + " ");
      std::string left = std::to_string(visit.MinutesLeft);
      if (visit.MinutesLeft < 10) left += " ";
      PutAt(box.out_row, box.out_col, box.fg, box.bg, left);
    }
    if (visit.MinutesLeft < 4) visit.WarningDue = true;
  }

  visit.CurrentFg = saved_fg;
  visit.CurrentBg = saved_bg;
  PutText(saved_row, saved_col, visit.CurrentFg, visit.CurrentBg, LineEnd::kNone);
  screen.ShowCursor(true);
}

double SecondsUntilNextMinuteChange() {
  double now = SessionClock();
  std::int32_t rounded = RoundHalfEven(now);
  std::int32_t left = visit.SessionEnd - rounded;
  // MinutesLeft drops when the seconds left go below the next multiple of
  // 60; the rounded clock reaches that second half a second early.
  std::int32_t change_at = rounded + (left - 60 * FloorMinutes(left)) + 1;
  return std::max(0.0, change_at - 0.5 - now) + kWakeMargin;
}

void ShowTimeWarning() {
  visit.WarningDue = false;
  if (!BoardShown()) return;
  if (Hooks().ClearPanel) Hooks().ClearPanel();
  PutAt(14, 14, kLightRed, kBlack, "Warning !");
  RingBell();
  PutAt(15, 9, kYellow, kKeep, std::to_string(visit.MinutesLeft));
  RingBell();
  PutNext(kLightCyan, kKeep, " Minutes Remaining");
  RingBell();
  Pause(3, PauseKind::kKeyEndsIt);
  if (Hooks().ShowHelpPanel) Hooks().ShowHelpPanel();
}

void TimeUp() {
  double day_clock = DayClock();
  long cap = RoundHalfEven(kSecondsPerDay - day_clock);
  if (visit.MultiNode) cap -= 5;
  else cap = std::min(cap, 5940L);
  if (visit.SecondsLeft < cap && visit.SecondsLeft < 5880) {
    visit.MinutesLeft += 1;
    visit.SecondsLeft += 60;
    visit.SessionEnd += 60;
    visit.LastActivity = RoundHalfEven(day_clock);
  }
  CheckTimeLimit(TimeCheck::kForced);
}

void TimeDown() {
  if (visit.SecondsLeft > 60) {
    visit.MinutesLeft -= 1;
    visit.SecondsLeft -= 60;
    visit.SessionEnd -= 60;
    visit.LastActivity = RoundHalfEven(DayClock());
  }
  CheckTimeLimit(TimeCheck::kForced);
}

}  // namespace krv
