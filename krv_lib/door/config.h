// Command line and the 13-line configuration file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krv {

// The command line text after the program name (words joined by spaces).
void SetCommandLineText(std::string_view text);
const std::string& CommandLineText();

// The program's name as the sysop runs it (from argv[0]); the usage shows it.
void SetProgramName(std::string_view argv0);
const std::string& ProgramName();

// The configuration file a visit reads: the name from the command line, as
// typed, found in any letter case.
std::string ConfigFilePath();
// The name and meaning of configuration line `number` (1-13), for messages,
// and "Line 6, Drop file directory: /srv/bbs/node1" as a message starts.
std::string ConfigLineName(int number);
std::string ConfigLineSays(int number, const std::string& value);

// What a visit takes from the configuration's lines (trimmed, upper-cased
// and joined as the door reads them): lines 1-10 at start-up, 11-13 for the
// game. Missing lines must be given as empty ones.
void TakeStartupLines(const std::vector<std::string>& lines);
void TakeGameSettings(const std::vector<std::string>& lines);

// A caller's port setting split at "/" into port and IRQ ("2/5"; one
// character has IRQ "0"); nothing for two or more characters without "/".
struct PortAndIrq {
  std::string port, irq;
};
std::optional<PortAndIrq> SplitPortText(const std::string& setting);

// Reads the session set-up: the command line and the configuration, then
// the drop file (ReadDropFile) for a caller.
void ReadSessionSetup();
void ReadGameSettings();

// Replaces this program with ./VL_SETUP.COM; returns only through the error
// hook if it cannot be started.
void StartSetupProgram();

}  // namespace krv
