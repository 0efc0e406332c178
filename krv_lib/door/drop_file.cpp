#include "krv_lib/door/drop_file.h"

#include <unistd.h>

#include <climits>
#include <optional>
#include <utility>

#include "krv_lib/door/door_state.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/door/startup.h"
#include "krv_lib/platform/caller_connections.h"
#include "krv_lib/platform/connection.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/cp437.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {
namespace {

// No format uses a line beyond 28; the rest of a long file is never kept.
constexpr std::size_t kMaxLines = 60;

LineOpener& Opener() {
  static LineOpener opener;
  return opener;
}

std::string& LineProblem() {
  static std::string problem;
  return problem;
}

// Line `n` counted from 1, exactly as read; a line the file lacks is empty.
const std::string& Line(const std::vector<std::string>& lines, std::size_t n) {
  static const std::string kEmpty;
  return n >= 1 && n <= lines.size() && n <= kMaxLines ? lines[n - 1] : kEmpty;
}

std::string CallInfoBaud(int code) {
  switch (code) {
    case 0: return "2400";
    case 1: return "300";
    case 2: return "1200";
    case 3: return "9600";
    case 4: return "19200";
    case 5: return "LOCAL";  // only a text: the call still counts as remote
    case 6: return "38400";
    case 7: return "57400";
    default: return "";
  }
}

// A line of digits only (spaces around allowed) that fits a descriptor
// number; anything else is no number at all.
std::optional<int> WholeNumber(const std::string& line) {
  std::string digits = Trim(line);
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  long long value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  if (value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// A line of the drop file as the sysop's message quotes it: short, and
// nothing in it that could upset the screen.
std::string Quoted(const std::string& line) {
  constexpr std::size_t kShown = 16;
  if (Trim(line).empty()) return "empty";
  std::string shown;
  for (char ch : line.substr(0, kShown)) {
    auto byte = static_cast<unsigned char>(ch);
    shown.push_back(byte >= 32 && byte < 127 ? ch : '?');
  }
  return "\"" + shown + (line.size() > kShown ? "...\"" : "\"");
}

// DOOR32.SYS lines 1 and 2: type 0 is a local visit; 1 (a serial line) and
// 2 (a telnet socket) hand over the descriptor on line 2.
void ReadHandedOverLine(const std::string& type_line, const std::string& handle_line,
                        DropFileFacts& facts) {
  std::optional<int> type = WholeNumber(type_line);
  if (!type || *type > 2) {
    facts.line_problem = "Line 1 (connection type) is " + Quoted(type_line) + ", not 0, 1 or 2";
    return;
  }
  if (*type == 0) {
    facts.local = true;
    return;
  }
  std::optional<int> handle = WholeNumber(handle_line);
  if (!handle) {
    facts.line_problem = "Line 2 (handle) is " + Quoted(handle_line) + ", not a descriptor number";
    return;
  }
  facts.line = *type == 1 ? CallerLine::kSerialHandle : CallerLine::kTelnetSocket;
  facts.handle = *handle;
}

// Whether the caller's line is the door's own stdin or stdout.
bool CallerOnStdio(const LineRequest& request) {
  if (request.line == CallerLine::kConfiguredPort) return request.port == kStdioPort;
  return SameOpenFile(request.handle, STDIN_FILENO) || SameOpenFile(request.handle, STDOUT_FILENO);
}

void TakeOverHandedOverLine(const LineRequest& request) {
  door.ErrorStage = ErrorStage::kCallerLine;
  HandedOverLine kind = request.line == CallerLine::kSerialHandle ? HandedOverLine::kSerial
                                                                  : HandedOverLine::kTelnet;
  RetryUntilDone([&] {
    std::unique_ptr<Connection> line = TakeOverCallerLine(kind, request.handle, LineProblem());
    if (!line) return error_code::kDeviceIo;
    UseConnection(std::move(line));
    return 0;
  });
  // Start-up messages for the sysop must not reach the caller through a
  // stderr the BBS pointed at the same socket.
  if (SameOpenFile(request.handle, STDERR_FILENO)) SetStderrIsCaller(true);
  door.ErrorStage = ErrorStage::kTimeLimit;  // the rest of the set-up, as after opening a configured port
}

void OpenCallerLine(const LineRequest& request) {
  if (Opener()) {
    Opener()(request);
  } else if (request.line == CallerLine::kConfiguredPort) {
    OpenConfiguredPort(request.port, request.irq);
  } else {
    TakeOverHandedOverLine(request);
  }
}

}  // namespace

const std::string& CallerLineProblem() { return LineProblem(); }

DropFileFacts ParseDropFile(const std::string& drop_file_name,
                            const std::vector<std::string>& lines) {
  auto line = [&](std::size_t n) -> const std::string& { return Line(lines, n); };
  DropFileFacts facts;
  std::string name = UpperCase(drop_file_name);
  std::string user;
  if (name == "CALLINFO.BBS") {
    user = line(1);
    facts.minutes = LeadingNumber(line(5));
    facts.colour = line(6) == "COLOR";
    facts.local = line(28) == "LOCAL";
    if (!facts.local) facts.baud_text = CallInfoBaud(LeadingNumber(line(2)));
  } else if (name == "SFDOORS.DAT") {
    user = line(2);
    facts.minutes = LeadingNumber(line(7));
    facts.colour = line(9) == "TRUE";
    facts.local = LeadingNumber(line(5)) == 0;
    if (!facts.local) facts.baud_text = Trim(line(5));
  } else if (name == "DOOR.SYS") {
    user = line(10);
    facts.minutes = LeadingNumber(line(19));
    facts.colour = line(20) == "GR";
    facts.local = line(1) == "COM0:";
    if (!facts.local) facts.baud_text = Trim(line(2));
  } else if (name == "DOOR32.SYS") {
    user = Trim(line(6)).empty() ? line(7) : line(6);  // the real name, else the alias
    facts.minutes = LeadingNumber(line(9));
    facts.colour = LeadingNumber(line(10)) >= 1;  // ANSI, AVATAR, RIP or better
    ReadHandedOverLine(line(1), line(2), facts);
    if (!facts.local) facts.baud_text = Trim(line(3));
  } else if (drop_file_name.compare(0, 7, "DORINFO") == 0) {
    user = Trim(line(7)) + " " + Trim(line(8));
    facts.minutes = LeadingNumber(line(12));
    facts.colour = line(10) != "0";
    facts.local = line(4) == "COM0";
    // "2400 BAUD,N,8,1" in the old style; today's boards write a bare 57600.
    if (!facts.local) facts.baud_text = Trim(line(5).substr(0, line(5).find(' ')));
  } else {
    return facts;
  }
  facts.known_format = true;
  if (facts.local) facts.baud_text = "Local";
  facts.user_name = UpperCase(Trim(WithControlsReplaced(user)));
  return facts;
}

void UseLineOpener(LineOpener opener) { Opener() = std::move(opener); }

void ReadDropFile() {
  door.ErrorStage = ErrorStage::kDropFileOpen;
  DataFile file = DataFile::Open(FindFileAnyCase(door.DropFileDir), OpenMode::kInput,
                                 visit.MultiNode ? Share::kShared : Share::kPlain);
  door.ErrorStage = ErrorStage::kDropFileRead;
  std::vector<std::string> lines = SplitLines(file.ReadAll());
  file.Close();
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);

  DropFileFacts facts = ParseDropFile(door.DropFileName, lines);
  if (!facts.known_format) {
    door.ErrorStage = ErrorStage::kDropFileFormat;
    RaiseError(error_code::kStartup);
    return;
  }

  int minutes = facts.minutes;
  SetTimeLimit(minutes);
  SetDisplayMode(facts.colour ? DisplayMode::kColour : DisplayMode::kUnknown);
  if (facts.local) MakeVisitLocal();
  visit.BaudText = facts.baud_text;
  visit.UserName = facts.user_name;

  if (visit.LocalMode) {
    StartSysopConsole(/*caller_on_line=*/false, /*caller_on_stdio=*/false);
    return;
  }
  if (!facts.line_problem.empty()) {
    door.ErrorStage = ErrorStage::kCallerLine;
    LineProblem() = facts.line_problem;
    RaiseError(error_code::kBadArgument);
    return;
  }
  LineRequest request;
  request.line = facts.line;
  request.handle = facts.handle;
  request.port = LeadingNumber(door.PortSetting);
  request.irq = LeadingNumber(door.IrqSetting);
  OpenCallerLine(request);
  StartUsingLine();
  StartSysopConsole(/*caller_on_line=*/true, CallerOnStdio(request));
}

}  // namespace krv
