#include "krv_lib/terminal/session_watch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/chat.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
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

// The caller has gone: a hang-up signal, or the line closed (seen through
// the waits' watch on it, or the line's own check).
bool CallerGone() {
  return HangupSignalled() || (session.LineOpen && !session.LocalMode && CarrierLost());
}

// Minutes left on the status line: a leading space for 0 and more (as a
// number prints), left-aligned in five columns.
std::string StatusMinutes(int minutes) {
  std::string text = (minutes >= 0 ? " " : "") + std::to_string(minutes);
  if (text.size() < 5) text.resize(5, ' ');
  return text;
}

void WriteLocal(int row, int col, const std::string& text) {
  Screen().MoveCursor(row, col);
  Screen().Print(text);
}

}  // namespace

void CheckCarrier() {
  if (!session.LineOpen || session.LocalMode) return;
  // A hang-up signal from the BBS means the same as a dropped carrier.
  if (!CarrierLost() && !HangupSignalled()) return;
  session.LocalMode = true;
  Screen().SetWindow(1, 25);
  PutText(1, 1, 16, 0, 0);
  PutAt(23, 1, 12, 0, "Carrier Dropped !!!");
  session.ExitReason = 8;
  ExitDoor();
}

void CheckHangup() {
  // A local game whose keyboard has ended (stdin at its end, the terminal
  // closed) can only wait out the idle limit: it ends as a hang-up does.
  bool keyboard_gone = session.LocalMode && !session.LineOpen && LocalKeyboardGone();
  if (!HangupSignalled() && !keyboard_gone) return;
  if (!session.LocalMode && session.LineOpen) {
    CheckCarrier();
    return;
  }
  // Told to hang up with nobody on the line (a local session's terminal
  // closed, or the process is being stopped): no key can come any more.
  if (session.ExitReason != 0) CloseLineAndEnd();  // already on the way out
  session.ExitReason = 8;
  ExitDoor();
}

void CheckTimeLimit(int forced) {
  std::int32_t now = RoundHalfEven(SessionClock());
  session.SecondsLeft = session.SessionEnd - now;
  session.MinutesLeft = FloorMinutes(session.SecondsLeft);
  if (forced == 0 && session.MinutesLeft == session.LastShownMinutes) return;
  session.LastShownMinutes = session.MinutesLeft;

  if (session.SecondsLeft <= 0) {
    session.ExitReason = 9;
    if (session.SessionPhase == 2) {
      session.OutText.clear();
      PutText(1, 1, 16, 0, 0);
      PutAt(1, 1, 4, 0, "Time Limit has been Exceeded!");
      ExitDoor();
    }
  }

  int saved_fg = session.CurrentFg;
  int saved_bg = session.CurrentBg;
  LocalScreen& screen = Screen();
  int saved_row = screen.CursorRow();
  int saved_col = screen.CursorCol();
  std::uint8_t saved_attr = screen.Attribute();

  screen.SetWindow(1, 24);
  screen.SetColours(0, 7);
  screen.ShowCursor(false);
  WriteLocal(24, 75, StatusMinutes(session.MinutesLeft));
  screen.SetWindow(1, 23);
  screen.SetAttribute(saved_attr);

  if (session.BoardShown) {
    const auto& box = session.TimeBox;
    if (session.SessionPhase == 2) {
      long spent = RoundHalfEven((now - session.SessionStart) / 60.0);
      PutAt(box[0], box[1], box[4], box[5], std::to_string(spent) + " ");
      std::string left = std::to_string(session.MinutesLeft);
      if (session.MinutesLeft < 10) left += " ";
      PutAt(box[2], box[3], box[4], box[5], left);
    }
    if (session.MinutesLeft < 4) session.WarningDue = true;
  }

  session.CurrentFg = saved_fg;
  session.CurrentBg = saved_bg;
  session.OutText.clear();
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
  if (!session.BoardShown) return;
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

void ForceBackToBBS() {
  session.OutText.clear();
  PutText(-1, -1, -1, 0, 0);
  PutText(-1, -1, 16, -1, 0);
  PutAt(1, 1, 12, 0, "Sysop forcing you back to BBS.....");
  // Nothing of the door stays open between operations; only the colours
  // need putting back for whatever runs in this console next.
  Screen().SetColours(7, 0);
  if (Hooks().WriteLog) Hooks().WriteLog(10);
  CloseLineAndEnd();
}

void DrawStatusLine() {
  LocalScreen& screen = Screen();
  screen.SetWindow(1, 25);
  screen.ClearWindow();
  screen.SetWindow(24, 25);
  screen.SetColours(0, 7);
  screen.ClearWindow();

  session.MinutesLeft = session.SecondsLeft / 60;
  std::string title = session.GameTitle + " " + session.GameVersion;
  WriteLocal(24, 3, "Baud: " + session.BaudText);
  WriteLocal(24, (79 - static_cast<int>(title.size())) / 2, title);
  WriteLocal(24, 65, "     Time:");
  WriteLocal(24, 75, (session.MinutesLeft >= 0 ? " " : "") + std::to_string(session.MinutesLeft) + " ");
  screen.NewLine();

  const std::string& name = session.UserName;
  int stars = 18 - static_cast<int>(name.size());
  WriteLocal(25, 3, "User: [" + name.substr(0, 19) + " " + std::string(stars > 0 ? stars : 0, '*') + "]");
  WriteLocal(25, 32, "[F1]=TimeUp");
  WriteLocal(25, 45, "[F2]=TimeDn");
  WriteLocal(25, 58, "[F7]=Chat");
  WriteLocal(25, 69, "[F10]=BBS");

  screen.SetWindow(1, 23);
  screen.MoveCursor(1, 1);
  screen.ShowCursor(true);
}

void Pause(double seconds, int breakable) {
  if (breakable == 1) ClearReceiveBuffer();
  const double start = DayClock();
  for (;;) {
    double remaining = seconds - SecondsPassedSince(start);
    // A hang-up cuts every pause short: the visit is about to end.
    if (remaining <= 0 || CallerGone()) return;
    if (breakable == 1) {
      session.InKey = ReadLocalKey();
      if (!session.LocalMode) session.InKey = ReadRemoteKey();
      if (!session.InKey.empty()) return;
      WaitForInput(remaining);
    } else if (SleepFor(remaining)) {
      return;
    }
  }
}

void CloseLineAndEnd() {
  if (session.LineOpen) {
    CloseLine();
    session.LineOpen = false;
  }
  EndProcess();
}

void HandleSysopKey(char scan) {
  switch (scan) {
    case ';':
      if (session.BoardShown) TimeUp();
      break;
    case '<':
      if (session.BoardShown) TimeDown();
      break;
    case 'A':
      if (session.BoardShown) {
        session.ChatEnded = true;
        SplitScreenChat();
      }
      break;
    case 'D':
      session.ExitReason = 10;
      ForceBackToBBS();
    default:
      break;
  }
}

}  // namespace krv
