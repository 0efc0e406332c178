#include "krv_lib/door/startup.h"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/door/config.h"
#include "krv_lib/door/display_mode.h"
#include "krv_lib/door/door_state.h"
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
#include "krv_lib/terminal/time_limit.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

ConsoleStarter& Starter() {
  static ConsoleStarter starter;
  return starter;
}

void MidnightPrompt() {
  WriteLine();
  WriteLine("Your time has been adjusted to " + std::to_string(visit.AdjustedMinutes) +
            " minutes for Maintenance at midnight.");
  WriteLine();
  WriteText("Do you wish to proceed [Y]es / [N]o ?");
  for (;;) {
    GetKey(KeyClass::kLetters);
    std::string key = UpperCase(visit.InKey);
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
  visit.SessionPhase = VisitPhase::kStartup;

  ReadSessionSetup();

  if (visit.LocalMode) SetDisplayMode(DetectLocalDisplay());
  DrawStatusLine();
  ResetLocalColours();

  door.LogInLine = "IN: " + visit.UserName + " " + TimeText().substr(0, 5) + " " +
                      DateText() + " " + visit.BaudText + " " +
                      (visit.DisplayMode == DisplayMode::kColour ? "Color" : "Mono");
  ShowDoorBanner();
  if (visit.AdjustedMinutes > 0) MidnightPrompt();

  if (visit.DisplayMode != DisplayMode::kColour) {
    ChooseDisplayMode();
    return;
  }
  if (visit.AdjustedMinutes == 0) {
    WriteLine();
    WriteText("Press any key to continue...");
    GetKey(KeyClass::kAny);
  }
}

void SetTimeLimit(int& minutes) {
  door.ErrorStage = ErrorStage::kTimeLimit;
  StartTimeLimit(minutes);
}

void ShowDoorBanner() {
  door.ErrorStage = ErrorStage::kNone;
  PutText(1, 1, kGrey, kBlack, LineEnd::kNone);
  PutText(-1, -1, kClearScreen, kBlack, LineEnd::kNone);

  std::string title = Identity().title + " Door Game, " + Identity().version;
  std::string rule(title.size(), '-');
  PutText(1, 1, kGrey, kBlack, LineEnd::kBoth, title);
  WriteLine(rule);
  WriteLine();
  WriteLine(std::string(visit.MultiNode ? "Multi-Node" : "Single Node") + " Operation");
  WriteLine();
  WriteLine(rule);
}

void EndStartup() { visit.SessionPhase = VisitPhase::kGame; }

void FinishProcess() {
  StopMonitorServer();
  StopConsole();
  CloseLine();
}

}  // namespace krv
