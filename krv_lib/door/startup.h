// The door's start-up: command line, configuration, drop file, caller's line,
// status line, banner, midnight prompt and display-mode choice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "krv_lib/platform/console.h"

namespace krv {

// The command line as the program got it (words after the program name and
// the sysop's options).
void SetCommandLine(const std::vector<std::string>& words);

void DoorStartup();
// The caller's time limit (StartTimeLimit), set under its own start-up stage.
void SetTimeLimit(int& minutes);
// The start-up is over and the game begins: a time limit that runs out now
// ends the visit at once.
void EndStartup();
void ShowDoorBanner();

// The sysop's console for this visit: a visit without a caller on the line
// (LOCAL, or a local call by the drop file) takes the sysop's keys from
// stdin, drawn there when it is a terminal; a caller on the door's own
// stdin/stdout leaves the sysop no terminal; a caller on a serial device
// leaves stdin to the sysop.
ConsoleKind SysopConsoleKind(bool caller_on_line, bool caller_on_stdio, bool stdin_is_terminal);
void StartSysopConsole(bool caller_on_line, bool caller_on_stdio);
// Tests replace the start of the console to see which kind a visit gets; an
// empty starter restores StartConsole.
using ConsoleStarter = std::function<void(ConsoleKind)>;
void UseConsoleStarter(ConsoleStarter starter);

// Called by the program entry after the visit ended (any way): restores the
// sysop's terminal and closes the caller's line.
void FinishProcess();

}  // namespace krv
