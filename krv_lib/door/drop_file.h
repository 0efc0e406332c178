// Drop files written by the BBS: DOOR.SYS, DOOR32.SYS, CALLINFO.BBS,
// SFDOORS.DAT and DORINFOx.DEF.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace krv {

// Reads the drop file at door.DropFileDir, sets the caller's name, minutes,
// colour and local or remote call, and opens the caller's line for a remote
// caller.
void ReadDropFile();

// Where a remote caller's line comes from: the port of configuration line 1,
// or the descriptor DOOR32.SYS hands over, which wins over line 1.
enum class CallerLine { kConfiguredPort, kSerialHandle, kTelnetSocket };

// What one drop file says, before it takes effect (pure; for tests and fuzzing).
struct DropFileFacts {
  bool known_format = false;
  std::string user_name;  // upper case, trimmed
  int minutes = 0;
  bool colour = false;
  bool local = false;
  std::string baud_text;
  CallerLine line = CallerLine::kConfiguredPort;
  int handle = -1;           // the inherited descriptor of a handed-over line
  std::string line_problem;  // why DOOR32.SYS's type or handle cannot be used
};
DropFileFacts ParseDropFile(const std::string& drop_file_name,
                            const std::vector<std::string>& lines);

// What is wrong with the line DOOR32.SYS names, for the error under
// ErrorStage::kCallerLine.
const std::string& CallerLineProblem();

// The caller's line to open: the configured port (with its IRQ), or a
// handed-over descriptor.
struct LineRequest {
  CallerLine line = CallerLine::kConfiguredPort;
  int port = 0;
  int irq = 0;
  int handle = -1;
};
// How the caller's line is opened. Tests replace it to see what would be
// opened without touching a device or a descriptor; an empty opener restores
// the real one.
using LineOpener = std::function<void(const LineRequest& request)>;
void UseLineOpener(LineOpener opener);

}  // namespace krv
