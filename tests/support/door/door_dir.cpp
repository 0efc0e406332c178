#include "support/door/door_dir.h"

#include <filesystem>

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> StdioConfig(const std::map<int, std::string>& overrides) {
  std::vector<std::string> lines = {
      "0",                 // caller on stdin/stdout
      "N",                 // single node
      "Test BBS",          // BBS name
      "Sam Sysop",         // sysop
      "DOOR.SYS",          // drop file
      "./",                // drop file directory
      "LOG",               // activity log on
      "SCORES.ASC",        // plain bulletin
      "SCORES.ANS",        // ANSI bulletin
      "Vexa-Lorn",         // door name
      "3",                 // hands per day
      "2",                 // extra days
      "20",                // play-ahead day
  };
  for (const auto& [n, v] : overrides) lines[static_cast<size_t>(n - 1)] = v;
  return lines;
}

std::string DoorSys(const std::string& name, int minutes, bool colour) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[9] = name;
  lines[18] = std::to_string(minutes);
  lines[19] = colour ? "GR" : "NG";
  return CrLfLines(lines);
}

DoorDir::DoorDir() : TempDir("vl_door") {}

DoorDir::DoorDir(const std::vector<std::string>& config_lines) : DoorDir() { WriteConfig(config_lines); }

void DoorDir::Write(const std::string& name, const std::string& bytes) const { WriteFile(Path(name), bytes); }

std::string DoorDir::Read(const std::string& name) const { return ReadFile(Path(name)); }

bool DoorDir::Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

void DoorDir::WriteConfig(const std::vector<std::string>& lines, const std::string& name) const {
  Write(name, CrLfLines(lines));
}
