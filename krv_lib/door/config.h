// Command line and the 13-line configuration file.
#pragma once

#include <string>
#include <string_view>

namespace krv {

// The command line text after the program name (words joined by spaces).
void SetCommandLineText(std::string_view text);
const std::string& CommandLineText();

// Steps 1-10 of reading the session set-up; continues with the drop file
// (ReadDropFile) for a caller.
void ReadSessionSetup();
void ReadGameSettings();

// Replaces this program with ./VL_SETUP.COM; returns only through the error
// hook if it cannot be started.
void StartSetupProgram();

}  // namespace krv
