// The door directory and its configuration as a visit will find them: the
// mistakes start-up refuses before a caller is greeted (they would otherwise
// end the visit later, at the caller's expense), the line-by-line report the
// sysop asks for with --check, and the second thoughts of the set-up program.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace krv {

// The door's own data files in its directory (the program's score files): a
// folder that holds any of them is a door directory in use. The program
// names them once, before start-up.
void UseScoreFileNames(std::vector<std::string> names);

// Whether the door may create files in its current directory.
bool DoorDirectoryWritable();

// A mistake in the door's set-up: a headline in the style of the start-up
// messages, plain sentences that name the path, and the code the error file
// gets.
struct SetupProblem {
  int code;
  std::string headline;
  std::vector<std::string> what;
};

std::optional<SetupProblem> DoorDirectoryProblem();
// The configuration lies in another folder that holds the door's score
// files while the current one holds none: the sysop forgot to change to the
// door directory, and a visit here would start a second score table.
std::optional<SetupProblem> SecondScoreTableProblem(const std::string& config_path);
// A bulletin at `path` (configuration line `line`) cannot be written: its
// folder is missing or closed to the door.
std::optional<SetupProblem> BulletinFolderProblem(const std::string& path, int line);
// Why a caller's port setting (configuration line 1) cannot work here: it
// names no serial port, the device does not exist, or it is the terminal
// this program runs on. Empty when it can.
std::string PortSettingProblem(const std::string& setting);

// At start-up, once the configuration is read: ends the start-up through
// the start-up error path at the first problem above.
void RefuseBrokenDoorSetup();

// What the set-up program should ask the sysop to confirm about value
// `index` (0-12) of a configuration kept in `config_dir`: a folder that does
// not exist (yet), a serial port that is the terminal it runs on. Empty when
// nothing.
std::string SetupCaution(int index, const std::string& value, const std::string& config_dir);

// ---- the sysop's check ---------------------------------------------------------

enum class Verdict { kOk, kNote, kProblem };

struct CheckLine {
  Verdict verdict;
  std::string text;
};

// What the program makes of its own lines of the configuration (11 on, as
// they stand), for the sysop's check: a report line each. Without one the
// check says nothing of them.
using ProgramLinesCheck = std::function<std::vector<CheckLine>(const std::vector<std::string>& lines)>;
void UseProgramLinesCheck(ProgramLinesCheck check);

// Reads the configuration `config_name` (in any letter case) and the drop
// file as a visit in the current directory would (a LOCAL game reads no
// drop file and opens no line), and says what it found, line by line. File
// errors must reach the caller as UnhandledError (no error hook installed).
std::vector<CheckLine> CheckDoorSetup(const std::string& config_name, bool local);

// The report for a terminal; the number of problems in it.
int PrintCheck(const std::vector<CheckLine>& lines, std::FILE* out);

}  // namespace krv
