// The door's start-up: command line, configuration, drop file, caller's line,
// status line, banner, midnight prompt and display-mode choice.
#pragma once

namespace krv {

// The command line as the program got it (words after the program name).
void SetCommandLine(int argc, char** argv);

void DoorStartup();
void SetTimeLimit(int& minutes);
void ShowDoorBanner();

}  // namespace krv

namespace krv {

// Called by the program entry after the visit ended (any way): restores the
// sysop's terminal and the caller's line settings.
void FinishProcess();

}  // namespace krv
