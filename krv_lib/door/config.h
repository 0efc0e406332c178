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

// What a visit takes from the configuration's lines 1-10 at start-up
// (trimmed, upper-cased and joined as the door reads them); lines the file
// lacks count as empty ones.
void TakeStartupLines(const std::vector<std::string>& lines);

// The door's own lines of the configuration; those after them (11-13) are
// the program's, which the library hands over as they stand and never reads.
inline constexpr int kDoorConfigLines = 10;

// A caller's port setting split at "/" into port and IRQ ("2/5"; one
// character has IRQ "0"); nothing for two or more characters without "/".
struct PortAndIrq {
  std::string port, irq;
};
std::optional<PortAndIrq> SplitPortText(const std::string& setting);

// Reads the session set-up: the command line and the configuration, then
// the drop file (ReadDropFile) for a caller.
void ReadSessionSetup();
// The program's lines (11 on), read afresh as the game reads them once the
// start-up is done (a shared open in multi-node operation). Start-up found
// all 13 lines; a file cut short since fails as a read past its end.
std::vector<std::string> ReadProgramLines();

// Replaces this program with ./VL_SETUP.COM; returns only through the error
// hook if it cannot be started.
void StartSetupProgram();

}  // namespace krv
