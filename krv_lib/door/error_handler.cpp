#include "krv_lib/door/error_handler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "krv_lib/door/config.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/door/drop_file.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/door/setup_check.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/platform/system_log.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

// Sharing conflicts in a row before a file counts as held for good. Each
// conflict is followed by a wait of at most a second that ends the moment
// the holder lets go and leaves the lock with us for the retried step, so
// another conflict is only counted after a whole second in which the file
// never came free: 25 conflicts still mean a file held for 25 seconds, never
// a busy file that many nodes take turns with.
constexpr int kMaxRetries = 25;
constexpr double kConflictWaitSeconds = 1.0;
// Once the caller has hung up the BBS allows the door a few seconds before
// it kills it; held files are waited for this long after the hang-up in
// all, so the record, bulletins and log still get their chance if the other
// node lets go in time, and the door still ends on its own.
constexpr double kHangupGraceSeconds = 3.0;

std::string CodeText(int code) {
  switch (code) {
    case error_code::kFileNotFound: return "File not found";
    case error_code::kDeviceIo: return "Comm Port I/O Error";
    case error_code::kDiskFull: return "Disk full";
    case error_code::kBadFileName: return "Bad file name specified";
    case error_code::kPermissionDenied: return "Permission denied";
    case error_code::kPathNotFound: return "Path Not Found";
    default: return "Unexplainable Error";
  }
}

std::vector<std::string> FormatList() {
  std::string rule(49, '-');
  return {rule,
          "Use One Of These Below:",
          "     Wildcat 3.0, PCBoard, GAP use DOOR.SYS",
          "     Wildcat 2.X, 1.13         use CALLINFO.BBS",
          "     Spitfire                  use SFDOORS.DAT",
          "     QBBS, RA, RBBS & TAG      use DORINFOx.DEF",
          "     Mystic, Synchronet, WWIV  use DOOR32.SYS",
          rule};
}

// A start-up stage's message: what went wrong (with the file it concerns),
// and a listing below it (the usage, the drop-file formats) that the system
// log can do without.
struct StageMessage {
  std::vector<std::string> lines;
  std::vector<std::string> listing = {};
};

std::string FileLine(const std::string& path) { return "File: " + FullPath(path); }

std::string FileLine(const std::string& path, int code) {
  return FileLine(path) + " (" + CodeText(code) + ")";
}

// The message for `code` at the current stage; empty when the stage has
// none.
StageMessage MessageForStage(int code) {
  std::string command_line = "Command line: " + ProgramName() + " " + CommandLineText();
  if (code == error_code::kStartup) {
    switch (door.ErrorStage) {
      case ErrorStage::kCommandLineWords:
        return {{"Too Many Command Line Parameters...", command_line, ""}, UsageText()};
      case ErrorStage::kCommandLineMode:
        return {{"Invalid Parameters...", command_line, ""}, UsageText()};
      case ErrorStage::kDropFileFormat:
        return {{"Invalid BBS Caller Information File Used...",
                 ConfigLineSays(5, door.DropFileName),
                 FileLine(ConfigFilePath())},
                FormatList()};
      default:
        break;
    }
  }
  switch (door.ErrorStage) {
    case ErrorStage::kConfigOpen:
      return {{"Configuration File '" + door.ConfigFileName + "' Not Found...",
               FileLine(ConfigFilePath(), code), ""}};
    case ErrorStage::kConfigRead:
      return {{"Error Reading Configuration File... Aborting...", FileLine(ConfigFilePath())}};
    case ErrorStage::kDropFileOpen:
      return {{"Error Occured Opening " + door.DropFileName + " file...",
               "Reason For Error 'File Not Found'. Check Path & Name.",
               FileLine(door.DropFileDir, code)}};
    case ErrorStage::kDropFileRead:
      return {{"Error Occured Accessing " + door.DropFileName + " file...",
               "Reason For Error Unknown. Please contact Author for help.",
               FileLine(FindFileAnyCase(door.DropFileDir), code)}};
    case ErrorStage::kTimeLimit:
      return {{"An error has occured while setting users time...",
               "Please contact author of this error...", "Reason: " + CodeText(code)}};
    case ErrorStage::kCallerLine:
      return {{"Error Occured Opening The Caller's Line From " + door.DropFileName + "...",
               CallerLineProblem() + ".", "Check the door's set-up in your BBS."}};
    default:
      return {};
  }
}

// The message in one line for the system log, without its empty lines.
std::string Summary(const std::vector<std::string>& lines) {
  std::string summary;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!summary.empty()) summary += ' ';
    summary += line;
  }
  return summary;
}

double HangupGraceLeft() { return kHangupGraceSeconds - SecondsPassedSince(HangupSeenAt()); }

// The wait after a sharing conflict. Before a hang-up it watches the line;
// after one it goes on unwatched (the line stays closed, which would end it
// at once), bounded by what is left of the grace.
void WaitOutSharingConflict() {
  const double start = DayClock();
  if (HangupSeenAt() < 0 && WaitForSharedFile(kConflictWaitSeconds, true) != WaitEnd::kHungUp) return;
  const double wait = std::min(kConflictWaitSeconds - SecondsPassedSince(start), HangupGraceLeft());
  if (wait > 0) WaitForSharedFile(wait, false);
}

std::string ErrorFileLine(int code) {
  return Identity().title + " ERROR " + std::to_string(code) + " on " + DateText() + " at " +
         TimeText() + "\r\n";
}

void AppendErrorFileLine(int code) {
  DataFile file = DataFile::Open(Identity().file_base_name + ".ERR", OpenMode::kAppend,
                                 visit.MultiNode ? Share::kShared : Share::kPlain);
  file.Append(ErrorFileLine(code));
  file.Close();
}

// The start-up error screen: the sysop's screen only, never the caller's;
// the system log and the error file keep it where nobody watches a screen;
// then the end of the visit without a log entry.
[[noreturn]] void StartupErrorScreen(int code, const StageMessage& message) {
  // An error while this is written (the error file) ends the visit at once.
  if (door.FatalReportDone) EndProcess();
  door.FatalReportDone = true;
  Screen().SetColours(kGrey, kBlack);
  Screen().ClearWindow();
  for (const std::string& line : message.lines) SysopMessageLine(line);
  for (const std::string& line : message.listing) SysopMessageLine(line);
  SystemLog(LogSeverity::kError, Summary(message.lines));
  // A door directory that cannot be written takes no error file either;
  // trying would only keep a multi-node caller waiting out the retries.
  if (DoorDirectoryWritable()) AppendErrorFileLine(code);
  EndProcess();
}

}  // namespace

std::string ErrorCodeText(int code) { return CodeText(code); }

std::vector<std::string> UsageText() {
  const std::string& program = ProgramName();
  const std::string& base = Identity().file_base_name;
  std::string rule(63, '-');
  return {Identity().title + " Door Game " + Identity().version,
          rule,
          "",
          "Valid command line parameters are:",
          "",
          "Use  " + program + " " + base + ".CFG        for batch mode.",
          "Use  " + program + " " + base + ".CFG LOCAL  for local mode.",
          "Use  " + program + " SETUP               or",
          "Use  " + program + "                     to create configuration file.",
          "",
          "Use  " + program + " --check " + base + ".CFG  to check the door's set-up.",
          "Use  " + program + " -C DIR ...            to run in the door directory DIR.",
          "Use  " + program + " --help, --version     for this text, the version.",
          rule};
}

void StartupError(int code, const std::vector<std::string>& detail) {
  StageMessage message = MessageForStage(code);
  message.lines.insert(message.lines.end(), detail.begin(), detail.end());
  if (message.lines.empty()) FatalErrorReport(code, FailedPath());
  StartupErrorScreen(code, message);
}

void InstallDoorErrorHandler() {
  InstallErrorHook([](int code) { HandleError(code); });
}

void HandleError(int code) {
  if (code == error_code::kPermissionDenied && visit.MultiNode) {
    WaitOutSharingConflict();
    const bool grace_over = HangupSeenAt() >= 0 && HangupGraceLeft() <= 0;
    if (SharingConflictsInARow() > kMaxRetries || grace_over) FatalErrorReport(code, FailedPath());
    return;
  }
  StartupError(code);
}

void FatalErrorReport(int code, std::string path) {
  // An error while the report itself is written (the error file cannot be
  // written, the line drops) ends the visit at once.
  if (!door.FatalReportDone) {
    door.FatalReportDone = true;
    for (int i = 0; i < 23; ++i) PutText(0, 0, kBlack, kBlack, LineEnd::kBoth);
    std::vector<std::string> lines = {CodeText(code)};
    if (!path.empty()) lines.push_back("File: " + path);
    lines.push_back("Please notify SYSOP of program failure in " + Identity().title);
    // Without a console of its own the sysop would see nothing of the
    // report (it may come before the caller's line is even open), so it is
    // echoed where start-up messages go.
    for (const std::string& line : lines) {
      PutText(-1, -1, kWhite, kBlack, LineEnd::kBoth, line);
      SysopEchoLine(line);
    }
    AppendErrorFileLine(code);
  }
  CloseLineAndEnd();
}

void NoteMendedError(int code, std::string_view what_was_done) {
  std::string line = ErrorFileLine(code);
  line.insert(line.size() - 2, ": " + std::string(what_was_done));
  DataFile file = DataFile::Open(Identity().file_base_name + ".ERR", OpenMode::kAppend,
                                 visit.MultiNode ? Share::kShared : Share::kPlain);
  file.Append(line);
  file.Close();
}

}  // namespace krv
