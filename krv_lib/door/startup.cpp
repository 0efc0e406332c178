#include "krv_lib/door/startup.h"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/door/config.h"
#include "krv_lib/door/display_mode.h"
#include "krv_lib/door/door_text.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/monitor_server.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/status_line.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_end.h"
#include "session_state.h"

namespace krv {
namespace {

ConsoleStarter& Starter() {
  static ConsoleStarter starter;
  return starter;
}

// The multi-node visit must be over by 23:59:55, before the next day's
// maintenance of the shared score files.
constexpr double kLastSecondOfVisits = 86400.0 - 5.0;

void MidnightPrompt() {
  WriteLine();
  WriteLine("Your time has been adjusted to " + std::to_string(session.AdjustedMinutes) +
            " minutes for Maintenance at midnight.");
  WriteLine();
  WriteText("Do you wish to proceed [Y]es / [N]o ?");
  for (;;) {
    GetKey(2);
    std::string key = UpperCase(session.InKey);
    if (key == "Y") break;
    if (key == "N") {
      ExitDoor(ExitReason::kRefusedTimeAdjustment);
    }
  }
  WriteLine();
}

}  // namespace

void SetCommandLine(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  SetCommandLineText(text);
}

ConsoleKind SysopConsoleKind(bool caller_on_line, bool caller_on_stdio, bool stdin_is_terminal) {
  if (!caller_on_line) return stdin_is_terminal ? ConsoleKind::kTerminal : ConsoleKind::kHeadlessStdin;
  // A caller on the door's own stdin/stdout owns that terminal: drawing the
  // sysop's screen there would show it to the caller.
  if (caller_on_stdio) return ConsoleKind::kHeadless;
  return stdin_is_terminal ? ConsoleKind::kTerminal : ConsoleKind::kHeadless;
}

void StartSysopConsole(bool caller_on_line, bool caller_on_stdio) {
  if (caller_on_line && caller_on_stdio) SetStderrIsCaller(StderrIsCallerByDefault());
  ConsoleKind kind = SysopConsoleKind(caller_on_line, caller_on_stdio, isatty(0) == 1);
  if (Starter()) {
    Starter()(kind);
  } else {
    StartConsole(kind);
    // Without a console of its own the sysop's half of the door is reached
    // through the monitor socket; it must be there before the first screen.
    if (!ConsoleAttached()) StartMonitorServer(Identity().file_base_name);
  }
}

void UseConsoleStarter(ConsoleStarter starter) { Starter() = std::move(starter); }

void DoorStartup() {
  Hooks().WriteLog = [](ExitReason reason) { WriteLog(reason); };

  Screen().ClearAll();
  session.SessionPhase = 1;
  session.LineOpen = false;

  ReadSessionSetup();

  if (session.LocalMode) session.DisplayMode = DetectLocalDisplay();
  if (!session.MultiNode) session.AdjustedMinutes = 0;
  DrawStatusLine();
  ResetLocalColours();

  session.LogInLine = "IN: " + session.UserName + " " + TimeText().substr(0, 5) + " " +
                      DateText() + " " + session.BaudText + " " +
                      (session.DisplayMode == 1 ? "Color" : "Mono");
  ShowDoorBanner();
  if (session.AdjustedMinutes > 0) MidnightPrompt();

  if (session.DisplayMode != 1) {
    ChooseDisplayMode();
    return;
  }
  if (session.AdjustedMinutes == 0) {
    WriteLine();
    WriteText("Press any key to continue...");
    GetKey(0);
  }
}

void SetTimeLimit(int& minutes) {
  session.ErrorStage = 8;
  if (minutes > 99) minutes = 99;
  // Minutes come from 16-bit values, so 32 bits hold their seconds; the
  // 64-bit product only guards against a caller passing anything wider.
  std::int64_t seconds = static_cast<std::int64_t>(minutes) * 60 - 5;
  session.SecondsLeft = seconds < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(seconds);

  double now = DayClock();
  double until_cut = kLastSecondOfVisits - now;
  auto seconds_until_cut = static_cast<std::int32_t>(RoundHalfEven(until_cut));
  if (session.MultiNode && seconds_until_cut < session.SecondsLeft) {
    session.AdjustedMinutes = static_cast<std::int32_t>(RoundHalfEven(until_cut / 60.0));
    session.SecondsLeft = seconds_until_cut;
    session.SessionEnd = static_cast<std::int32_t>(kLastSecondOfVisits);
  } else {
    session.AdjustedMinutes = 0;
    session.SessionEnd = static_cast<std::int32_t>(RoundHalfEven(now + session.SecondsLeft));
  }
  session.SessionStart = static_cast<std::int32_t>(RoundHalfEven(now));
}

void ShowDoorBanner() {
  session.ErrorStage = 0;
  PutText(1, 1, 7, 0, 0);
  PutText(-1, -1, 16, 0, 0);

  std::string title = Identity().title + " Door Game, " + Identity().version;
  std::string rule(title.size(), '-');
  PutText(1, 1, 7, 0, 1, title);
  WriteLine(rule);
  WriteLine();
  WriteLine(std::string(session.MultiNode ? "Multi-Node" : "Single Node") + " Operation");
  WriteLine();
  WriteLine(rule);
}

void FinishProcess() {
  StopMonitorServer();
  StopConsole();
  if (session.LineOpen) {
    CloseLine();
    session.LineOpen = false;
  }
}

}  // namespace krv
