#include "krv_lib/door/config.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "krv_lib/door/config_form.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/door/drop_file.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/door/setup_check.h"
#include "krv_lib/door/startup.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {
namespace {

std::string g_command_line;
std::string g_program_name;
// The configuration file's name as typed. ConfigFileName is its upper-case
// form (what the messages show); on a file system that tells letter cases
// apart the file is looked up by what the sysop actually typed.
std::string g_config_name_as_typed;

// Reads the configuration file whole, failing with "input past end of file"
// when it has fewer than `needed` lines (the read is tried again whenever the
// error hook returns).
std::vector<std::string> ReadConfigLines(DataFile& file, std::size_t needed) {
  std::vector<std::string> lines;
  RetryUntilDone(file.path(), [&] {
    lines = SplitLines(file.ReadAll());
    return lines.size() < needed ? error_code::kPastEndOfFile : 0;
  });
  return lines;
}

// A short configuration ends the start-up before the caller is greeted, with
// the first missing line named: the game lines after the banner would
// otherwise fail with no word of why.
std::vector<std::string> ReadWholeConfiguration(DataFile& file) {
  std::vector<std::string> lines = SplitLines(file.ReadAll());
  if (lines.size() < kConfigLines) {
    int missing = static_cast<int>(lines.size()) + 1;
    StartupError(error_code::kPastEndOfFile,
                 {"The configuration is short: line " + std::to_string(missing) + " (" +
                  ConfigLineName(missing) + ") is missing."});
  }
  return lines;
}

struct CommandWords {
  std::vector<std::string> upper;     // as the door compares them
  std::vector<std::string> as_typed;  // same words, letters as typed
};

// Splits at runs of spaces. Words are collected up to three, which is enough
// to tell "too many".
CommandWords SplitCommandLine(const std::string& as_typed, const std::string& upper) {
  CommandWords words;
  std::string word, typed_word;
  auto store = [&] {
    if (word.empty()) return;
    words.upper.push_back(word);
    words.as_typed.push_back(typed_word);
    word.clear();
    typed_word.clear();
  };
  for (std::size_t i = 0; i < upper.size() && words.upper.size() < 3; ++i) {
    if (upper[i] == ' ') {
      store();
    } else {
      word += upper[i];
      typed_word += as_typed[i];
    }
  }
  store();
  return words;
}

void ReadCommandLine() {
  std::string::size_type first = g_command_line.find_first_not_of(' ');
  std::string as_typed = first == std::string::npos ? std::string() : g_command_line.substr(first);
  std::string upper = UpperCase(as_typed);
  if (upper.empty()) StartSetupProgram();

  door.ErrorStage = ErrorStage::kCommandLineWords;
  CommandWords words = SplitCommandLine(as_typed, upper);
  if (words.upper.size() > 2) RaiseError(error_code::kStartup);
  if (words.upper.empty() || words.upper[0] == "SETUP") StartSetupProgram();

  std::string second = words.upper.size() > 1 ? words.upper[1] : std::string();
  if (second != "LOCAL" && !second.empty()) {
    door.ErrorStage = ErrorStage::kCommandLineMode;
    RaiseError(error_code::kStartup);
  }
  door.ConfigFileName = words.upper[0];
  g_config_name_as_typed = words.as_typed[0];
  if (second == "LOCAL") MakeVisitLocal();
}

void ReadStartupConfiguration() {
  door.ErrorStage = ErrorStage::kConfigOpen;
  DataFile file = DataFile::Open(ConfigFilePath(), OpenMode::kInput, Share::kPlain);
  door.ErrorStage = ErrorStage::kConfigRead;
  std::vector<std::string> lines = ReadWholeConfiguration(file);
  file.Close();
  TakeStartupLines(lines);
}

void SplitPortSetting() {
  std::optional<PortAndIrq> split = SplitPortText(door.PortSetting);
  if (!split) {
    // Still under the configuration-reading stage: the sysop sees that the
    // file is wrong, and why.
    StartupError(error_code::kBadArgument,
                 {ConfigLineSays(1, door.PortSetting) +
                  " - two or more characters need \"/\" and an IRQ (1016/4)."});
  }
  door.PortSetting = split->port;
  door.IrqSetting = split->irq;
}

}  // namespace

void SetCommandLineText(std::string_view text) { g_command_line = std::string(text); }

const std::string& CommandLineText() { return g_command_line; }

void SetProgramName(std::string_view argv0) {
  std::string::size_type slash = argv0.rfind('/');
  g_program_name = std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1));
}

const std::string& ProgramName() {
  // Programs and tests that never set it get the name it is installed under.
  if (g_program_name.empty()) g_program_name = LowerCase(Identity().file_base_name);
  return g_program_name;
}

std::string ConfigFilePath() {
  bool typed_is_current = UpperCase(g_config_name_as_typed) == door.ConfigFileName;
  return FindFileAnyCase(typed_is_current ? g_config_name_as_typed : door.ConfigFileName);
}

std::string ConfigLineName(int number) {
  if (number < 1 || number > kConfigLines) return "none";
  return ConfigFields()[number - 1].label;
}

std::string ConfigLineSays(int number, const std::string& value) {
  return "Line " + std::to_string(number) + ", " + ConfigLineName(number) + ": " +
         (value.empty() ? "(empty)" : value);
}

void TakeStartupLines(const std::vector<std::string>& all_lines) {
  std::vector<std::string> lines(kDoorConfigLines);
  for (std::size_t i = 0; i < lines.size() && i < all_lines.size(); ++i)
    lines[i] = Trim(all_lines[i]);
  door.PortSetting = lines[0];
  std::string multi_node = UpperCase(lines[1]);
  door.BbsName = lines[2];
  door.SysopName = lines[3];
  door.DropFileName = lines[4];
  door.DropFileDir = lines[5] + lines[4];
  door.LogSwitch = lines[6];
  door.AsciiBulletinPath = lines[7];
  door.AnsiBulletinPath = lines[8];
  door.DoorName = lines[9];
  visit.MultiNode = multi_node == "Y";
}

std::optional<PortAndIrq> SplitPortText(const std::string& setting) {
  if (setting.size() <= 1) return PortAndIrq{setting, "0"};
  std::string::size_type slash = setting.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return PortAndIrq{setting.substr(0, slash), setting.substr(slash + 1)};
}

void ReadSessionSetup() {
  ReadCommandLine();
  if (visit.LocalMode) StartSysopConsole(/*caller_on_line=*/false, /*caller_on_stdio=*/false);

  ReadStartupConfiguration();
  if (!visit.LocalMode) SplitPortSetting();
  RefuseBrokenDoorSetup();

  if (visit.LocalMode) {
    visit.UserName = UpperCase(door.SysopName);
    visit.BaudText = "Local";
    int minutes = 99;
    SetTimeLimit(minutes);
    return;
  }
  ReadDropFile();
}

std::vector<std::string> ReadProgramLines() {
  DataFile file = DataFile::Open(ConfigFilePath(), OpenMode::kInput,
                                 visit.MultiNode ? Share::kShared : Share::kPlain);
  std::vector<std::string> lines = ReadConfigLines(file, kConfigLines);
  file.Close();
  return {lines.begin() + kDoorConfigLines, lines.begin() + kConfigLines};
}

void StartSetupProgram() {
  StopConsole();
  std::fflush(nullptr);
  static char program[] = "./VL_SETUP.COM";
  static char name[] = "VL_SETUP.COM";
  char* argv[] = {name, nullptr};
  RetryUntilDone([&] {
    execv(program, argv);
    return error_code::kFileNotFound;
  });
}

}  // namespace krv
