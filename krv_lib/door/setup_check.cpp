#include "krv_lib/door/setup_check.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "krv_lib/door/config.h"
#include "krv_lib/door/config_form.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/door/drop_file.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/platform/caller_connections.h"
#include "krv_lib/platform/connection.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string>& ScoreFileNames() {
  static std::vector<std::string> names;
  return names;
}

ProgramLinesCheck& ProgramCheck() {
  static ProgramLinesCheck check;
  return check;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Writable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

// The user the door runs as, as the sysop would name it.
std::string UserName() {
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
  return std::to_string(geteuid());
}

// The folder a file at `path` goes into ("." for a bare name).
std::string FolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

bool HoldsScoreFiles(const fs::path& folder) {
  for (const std::string& name : ScoreFileNames())
    if (FileExists((folder / name).string())) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += (text.empty() ? "" : " ") + s;
  return text;
}

// A serial port on the terminal the sysop is typing on would hand that
// terminal to the caller.
std::string SysopTerminalProblem(const std::string& device) {
  if (!IsSysopTerminal(device)) return {};
  return device + " is the terminal you are typing on: the door would talk to its caller here";
}

}  // namespace

void UseScoreFileNames(std::vector<std::string> names) { ScoreFileNames() = std::move(names); }

void UseProgramLinesCheck(ProgramLinesCheck check) { ProgramCheck() = std::move(check); }

bool DoorDirectoryWritable() { return Writable("."); }

std::optional<SetupProblem> DoorDirectoryProblem() {
  if (DoorDirectoryWritable()) return std::nullopt;
  return SetupProblem{
      error_code::kPermissionDenied,
      "Door Directory Cannot Be Written...",
      {"User " + UserName() + " cannot write in the door directory " + FullPath(".") + ",",
       "where the door keeps its scores, log and error file."}};
}

std::optional<SetupProblem> SecondScoreTableProblem(const std::string& config_path) {
  std::error_code ec;
  fs::path config_folder = fs::absolute(config_path, ec).parent_path();
  fs::path here = fs::current_path(ec);
  if (ec || fs::equivalent(config_folder, here, ec) || ec) return std::nullopt;
  if (!HoldsScoreFiles(config_folder) || HoldsScoreFiles(here)) return std::nullopt;
  std::string door_dir = FullPath(config_folder.string());
  return SetupProblem{
      error_code::kStartup,
      "Wrong Door Directory...",
      {"The configuration " + FullPath(config_path) + " lies beside",
       "the door's score files, but this directory (" + FullPath(".") + ") holds none:",
       "a visit here would start a second score table.",
       "Change to " + door_dir + " first (or use -C " + door_dir + ")."}};
}

std::optional<SetupProblem> BulletinFolderProblem(const std::string& path, int line) {
  std::string folder = FolderOf(path);
  std::string names = ConfigLineSays(line, path) + ";";
  const std::string every_visit = "and every visit ends by writing there.";
  if (!IsFolder(folder)) {
    return SetupProblem{
        error_code::kPathNotFound,
        "Bulletin Folder Not Found...",
        {names, "the folder " + FullPath(folder) + " does not exist,", every_visit}};
  }
  if (!Writable(folder)) {
    return SetupProblem{
        error_code::kPermissionDenied,
        "Bulletin Folder Cannot Be Written...",
        {names, "user " + UserName() + " cannot write in " + FullPath(folder) + ",", every_visit}};
  }
  return std::nullopt;
}

std::string PortSettingProblem(const std::string& setting) {
  std::optional<PortAndIrq> split = SplitPortText(setting);
  if (!split) return "two or more characters need \"/\" and an IRQ (1016/4)";
  int port = LeadingNumber(split->port);
  if (port == kStdioPort) return {};
  std::string device = SerialDeviceForPort(port);
  if (device.empty())
    return "it names no serial port (0, 1-4, or 1016, 760, 1000, 744 with an IRQ)";
  struct stat st {};
  if (stat(device.c_str(), &st) != 0) return device + " does not exist on this machine";
  return SysopTerminalProblem(device);
}

void RefuseBrokenDoorSetup() {
  door.ErrorStage = ErrorStage::kDoorSetupCheck;
  std::vector<std::optional<SetupProblem>> problems = {DoorDirectoryProblem(),
                                                       SecondScoreTableProblem(ConfigFilePath())};
  // Bulletins are written only when both lines name one.
  if (!door.AsciiBulletinPath.empty() && !door.AnsiBulletinPath.empty()) {
    problems.push_back(BulletinFolderProblem(door.AsciiBulletinPath, 8));
    problems.push_back(BulletinFolderProblem(door.AnsiBulletinPath, 9));
  }
  for (const std::optional<SetupProblem>& problem : problems) {
    if (!problem) continue;
    std::vector<std::string> lines = {problem->headline};
    lines.insert(lines.end(), problem->what.begin(), problem->what.end());
    StartupError(problem->code, lines);
  }
}

std::string SetupCaution(int index, const std::string& value, const std::string& config_dir) {
  // The door runs in the configuration's folder: relative paths start there.
  auto full = [&](const std::string& path) {
    return FullPath(fs::path(path).is_absolute() ? path : (fs::path(config_dir) / path).string());
  };
  auto unless_there = [](const std::string& folder) {
    return IsFolder(folder) ? std::string() : "The folder " + folder + " does not exist (yet).";
  };
  switch (index) {
    case 0: {
      // Only this machine's own terminal is certain to be wrong: the door may
      // be set up here for serial ports another machine has.
      std::optional<PortAndIrq> split = SplitPortText(value);
      std::string device = split ? SerialDeviceForPort(LeadingNumber(split->port)) : "";
      std::string problem = device.empty() ? "" : SysopTerminalProblem(device);
      return problem.empty() ? "" : problem + ".";
    }
    case 5:
      return unless_there(full(value.empty() ? "." : value));
    case 7:
    case 8:
      return value.empty() ? "" : unless_there(FolderOf(full(value)));
    default:
      return {};
  }
}

// ---- the sysop's check -------------------------------------------------------

namespace {

class Report {
 public:
  void Ok(std::string text) { lines_.push_back({Verdict::kOk, std::move(text)}); }
  void Note(std::string text) { lines_.push_back({Verdict::kNote, std::move(text)}); }
  void Problem(std::string text) { lines_.push_back({Verdict::kProblem, std::move(text)}); }
  void Problem(const SetupProblem& problem) { Problem(Joined(problem.what)); }
  void Add(CheckLine line) { lines_.push_back(std::move(line)); }
  std::vector<CheckLine> Take() { return std::move(lines_); }

 private:
  std::vector<CheckLine> lines_;
};

// The configuration's lines, or nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadConfiguration(const std::string& path, Report& report) {
  try {
    std::vector<std::string> lines = ReadTextLines(path, Share::kPlain);
    if (lines.size() < static_cast<std::size_t>(kConfigLines)) {
      int missing = static_cast<int>(lines.size()) + 1;
      report.Problem("Configuration " + FullPath(path) + " has " + std::to_string(lines.size()) +
                     " lines: line " + std::to_string(missing) + " (" + ConfigLineName(missing) +
                     ") is missing, and a visit needs all 13.");
    } else {
      report.Ok("Configuration " + FullPath(path) + ": " + std::to_string(kConfigLines) +
                " lines.");
    }
    lines.resize(std::max(lines.size(), static_cast<std::size_t>(kConfigLines)));
    return lines;
  } catch (const UnhandledError& e) {
    report.Problem("Configuration " + FullPath(path) + ": " + ErrorCodeText(e.code) + ".");
    return std::nullopt;
  }
}

void CheckCallersLine(Report& report) {
  std::string problem = PortSettingProblem(door.PortSetting);
  std::string said = ConfigLineSays(1, door.PortSetting);
  if (!problem.empty()) {
    report.Problem(said + " - " + problem + ".");
    return;
  }
  int port = LeadingNumber(SplitPortText(door.PortSetting)->port);
  if (port == kStdioPort)
    report.Ok(said + " - the caller is on the door's standard input and output.");
  else
    report.Ok(said + " - serial port " + SerialDeviceForPort(port) + ".");
}


// How a DOOR32.SYS line reaches the door: the descriptor the BBS hands over
// is open only in the BBS's own process, so --check can only name it.
std::string HandOver(const DropFileFacts& facts) {
  switch (facts.line) {
    case CallerLine::kTelnetSocket:
      return ", on the telnet socket the BBS hands over as descriptor " + std::to_string(facts.handle);
    case CallerLine::kSerialHandle:
      return ", on the serial line the BBS hands over as descriptor " + std::to_string(facts.handle);
    case CallerLine::kConfiguredPort:
      break;
  }
  return "";
}

void CheckDropFile(const std::vector<std::string>& config, Report& report) {
  std::string name = door.DropFileName;
  bool known_name = ParseDropFile(name, {}).known_format;
  if (known_name) {
    report.Ok(ConfigLineSays(5, name) + ".");
  } else {
    report.Problem(ConfigLineSays(5, name) +
                   " - none of DOOR.SYS, CALLINFO.BBS, SFDOORS.DAT or DORINFOn.DEF"
                   " (DORINFO in capitals).");
  }

  std::string dir = Trim(config[5]);
  std::string joined = FullPath(door.DropFileDir);
  if (!dir.empty() && dir.back() != '/') {
    report.Problem(ConfigLineSays(6, dir) + " - no trailing \"/\", so the door reads " + joined +
                   ".");
    return;
  }
  std::string folder = dir.empty() ? "." : dir;
  if (!IsFolder(folder)) {
    report.Problem(ConfigLineSays(6, dir) + " - the folder " + FullPath(folder) +
                   " does not exist.");
    return;
  }
  report.Ok(ConfigLineSays(6, dir) + " - the drop file is " + joined + ".");
  if (!known_name) return;

  std::string path = FindFileAnyCase(door.DropFileDir);
  if (IsFolder(path)) {
    report.Problem("The drop file " + joined + " is a folder, not a file.");
    return;
  }
  if (!FileExists(path)) {
    report.Note("The drop file " + joined +
                " is not there now; your BBS writes it before it starts the door.");
    return;
  }
  try {
    DropFileFacts facts = ParseDropFile(name, ReadTextLines(path, Share::kPlain));
    std::string said = "The drop file " + FullPath(path);
    if (!facts.line_problem.empty()) {
      report.Problem(said + ": " + facts.line_problem + ".");
      return;
    }
    int minutes = facts.minutes > 99 ? 99 : facts.minutes;
    report.Ok(said + ": " + facts.user_name + ", " + std::to_string(minutes) + " minutes, " +
              (facts.colour ? "colour" : "no colour (the caller is asked)") + ", " +
              (facts.local ? "a local call." : "a remote call at " + facts.baud_text + HandOver(facts) + "."));
  } catch (const UnhandledError& e) {
    report.Problem("The drop file " + FullPath(path) + ": " + ErrorCodeText(e.code) + ".");
  }
}

void CheckBulletins(Report& report) {
  if (door.AsciiBulletinPath.empty() || door.AnsiBulletinPath.empty()) {
    report.Note("Lines 8 and 9 (bulletins): both must be set for the door to write bulletins.");
    return;
  }
  const std::pair<int, const std::string*> bulletins[] = {{8, &door.AsciiBulletinPath},
                                                          {9, &door.AnsiBulletinPath}};
  for (const auto& [line, path] : bulletins) {
    if (std::optional<SetupProblem> problem = BulletinFolderProblem(*path, line))
      report.Problem(*problem);
    else
      report.Ok(ConfigLineSays(line, *path) + " - written as " + FullPath(*path) + ".");
  }
}

void CheckSettings(const std::vector<std::string>& config, bool local, Report& report) {
  if (local)
    report.Note("Lines 1, 5 and 6 are not used in a LOCAL game.");
  else
    CheckCallersLine(report);

  std::string multi = Trim(config[1]);
  if (visit.MultiNode)
    report.Ok(ConfigLineSays(2, multi) + " - nodes share the score files.");
  else if (multi.empty() || UpperCase(multi) == "N")
    report.Ok(ConfigLineSays(2, multi) + " - single node.");
  else
    report.Note(ConfigLineSays(2, multi) + " - only Y means multi-node, so single node.");
  report.Ok(ConfigLineSays(3, door.BbsName) + ".");
  report.Ok(ConfigLineSays(4, door.SysopName) + ".");
  if (!local) CheckDropFile(config, report);
  if (UpperCase(door.LogSwitch) == "LOG")
    report.Ok(ConfigLineSays(7, door.LogSwitch) + " - visits are logged in " +
              FullPath(Identity().file_base_name + ".LOG") + ".");
  else
    report.Ok(ConfigLineSays(7, door.LogSwitch) + " - no activity log.");
  CheckBulletins(report);
  report.Ok(ConfigLineSays(10, door.DoorName) + ".");
  if (ProgramCheck()) {
    const std::vector<std::string> program_lines(config.begin() + kDoorConfigLines, config.end());
    for (CheckLine& line : ProgramCheck()(program_lines)) report.Add(std::move(line));
  }
}

// The instructions and opening screens, named as the door opens them.
void CheckTextFiles(Report& report) {
  struct TextFile {
    const char* ext;
    const char* use;
    bool optional;
  };
  for (const TextFile& f : {TextFile{".HPS", "the instructions", false},
                            TextFile{".ANS", "the colour opening screen", true},
                            TextFile{".ASC", "the monochrome opening screen", true}}) {
    std::string name = Identity().file_base_name + f.ext;
    if (FileExists(name)) {
      report.Ok(FullPath(name) + ": " + f.use + ".");
      continue;
    }
    std::string text = FullPath(name) + " (" + f.use + ") is missing";
    std::string other = FindFileAnyCase(name);
    if (other != name) text += "; " + other + " is there, but the door looks for " + name;
    if (f.optional)
      report.Note(text + "; it is optional.");
    else
      report.Problem(text + "; callers who ask for it are told it is not available.");
  }
}

}  // namespace

std::vector<CheckLine> CheckDoorSetup(const std::string& config_name, bool local) {
  Report report;
  if (std::optional<SetupProblem> problem = DoorDirectoryProblem())
    report.Problem(*problem);
  else
    report.Ok("Door directory " + FullPath(".") + ": user " + UserName() + " may write in it.");

  std::string path = FindFileAnyCase(config_name);
  if (std::optional<std::vector<std::string>> config = ReadConfiguration(path, report)) {
    door.ConfigFileName = UpperCase(config_name);
    if (local) MakeVisitLocal();
    TakeStartupLines(*config);
    CheckSettings(*config, local, report);
    if (std::optional<SetupProblem> problem = SecondScoreTableProblem(path))
      report.Problem(*problem);
  }
  CheckTextFiles(report);
  return report.Take();
}

int PrintCheck(const std::vector<CheckLine>& lines, std::FILE* out) {
  int problems = 0;
  for (const CheckLine& line : lines) {
    const char* tag = line.verdict == Verdict::kOk     ? "ok     "
                      : line.verdict == Verdict::kNote ? "note   "
                                                       : "PROBLEM";
    if (line.verdict == Verdict::kProblem) ++problems;
    std::fprintf(out, "%s %s\n", tag, line.text.c_str());
  }
  if (problems == 0)
    std::fprintf(out, "All is well.\n");
  else
    std::fprintf(out, "%d problem%s found.\n", problems, problems == 1 ? "" : "s");
  return problems;
}

}  // namespace krv
