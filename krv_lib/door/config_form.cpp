#include "krv_lib/door/config_form.h"

#include <fstream>
#include <sstream>

#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/text_helpers.h"

namespace krv {
namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string NumberInRange(std::string_view value, int lo, int hi, std::string& error) {
  std::string v = Trim(value);
  if (!AllDigits(v) || v.size() > 3 || std::stoi(v) < lo || std::stoi(v) > hi) {
    error = "Enter a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ".";
    return v;
  }
  return std::to_string(std::stoi(v));
}

std::string PortSetting(std::string_view value, std::string& error) {
  std::string v = Trim(value);
  std::string port = v, irq;
  if (auto slash = v.find('/'); slash != std::string::npos) {
    port = v.substr(0, slash);
    irq = v.substr(slash + 1);
    if (!AllDigits(irq) || irq.size() > 2 || std::stoi(irq) > 15) {
      error = "The IRQ after \"/\" must be a number from 0 to 15.";
      return v;
    }
  }
  bool known = port == "0" || port == "1" || port == "2" || port == "3" || port == "4" ||
               port == "1016" || port == "760" || port == "1000" || port == "744";
  if (!known) {
    error = "Use 0 (caller on stdin/stdout), 1-4, or 1016, 760, 1000, 744 with /IRQ.";
    return v;
  }
  // The door splits settings of two or more characters at "/", so a base
  // address needs its IRQ written out.
  if (port.size() > 1 && irq.empty()) {
    error = "A base address needs its IRQ, e.g. " + port + "/4.";
    return v;
  }
  return v;
}

std::string DropFileName(std::string_view value, std::string& error) {
  std::string v = UpperCase(Trim(value));
  if (v == "DOOR.SYS" || v == "CALLINFO.BBS" || v == "SFDOORS.DAT") return v;
  // The door recognises DORINFO by its first seven characters as written, so
  // the name is kept in upper case.
  if (v.size() == 12 && v.rfind("DORINFO", 0) == 0 && v.substr(8) == ".DEF" &&
      v[7] >= '0' && v[7] <= '9')
    return v;
  error = "Use DOOR.SYS, CALLINFO.BBS, SFDOORS.DAT or DORINFOn.DEF.";
  return v;
}

std::string Required(std::string_view value, std::string& error) {
  std::string v = Trim(value);
  if (v.empty()) error = "This line may not be empty.";
  return v;
}

}  // namespace

const std::array<ConfigField, kConfigLines>& ConfigFields() {
  static const std::array<ConfigField, kConfigLines> fields = {{
      {"Caller's line", "0 = caller on stdin/stdout (Linux BBS); 1-4 = /dev/ttyS0-3", 8},
      {"Multi-node (Y/N)", "Y when several nodes share this door directory's score files", 1},
      {"BBS name", "Shown to the caller when the door closes", 40},
      {"Sysop name", "Your name; the player's name in a LOCAL game", 30},
      {"Drop file name", "DOOR.SYS, CALLINFO.BBS, SFDOORS.DAT or DORINFOn.DEF", 12},
      {"Drop file directory", "Where the BBS writes the drop file, ending in /", 40},
      {"Activity log", "LOG keeps VEXALORN.LOG; NONE keeps no log", 4},
      {"Plain bulletin", "Path of the plain-text score bulletin (empty: no bulletins)", 40},
      {"ANSI bulletin", "Path of the ANSI score bulletin (empty: no bulletins)", 40},
      {"Door name", "The door's name as the BBS shows it", 30},
      {"Hands per day", "Hands a caller may play a day, 1 to 5", 1},
      {"Extra days", "Make-up or play-ahead days a caller may start per visit (0 = none)", 2},
      {"Play-ahead from day", "Day of the month from which days ahead are offered, 1 to 31", 2},
  }};
  return fields;
}

ConfigValues DefaultConfigValues() {
  return {"0", "N", "My BBS", "Sysop", "DOOR.SYS", "./", "LOG", "VLSCORES.ASC",
          "VLSCORES.ANS", "Vexa-Lorn", "3", "2", "20"};
}

bool LoadConfigValues(const std::string& path, ConfigValues& values) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  auto lines = SplitLines(text.str());
  for (size_t i = 0; i < lines.size() && i < values.size(); ++i) values[i] = Trim(lines[i]);
  return true;
}

std::string NormaliseConfigValue(int index, std::string_view value, std::string& error) {
  error.clear();
  switch (index) {
    case 0:
      return PortSetting(value, error);
    case 1: {
      std::string v = UpperCase(Trim(value));
      if (v == "YES") v = "Y";
      if (v == "NO") v = "N";
      if (v != "Y" && v != "N") error = "Answer Y or N.";
      return v;
    }
    case 2:
    case 3:
    case 9:
      return Required(value, error);
    case 4:
      return DropFileName(value, error);
    case 5: {
      std::string v = Trim(value);
      // The door joins the directory and the name with nothing between.
      if (!v.empty() && v.back() != '/') v += '/';
      return v;
    }
    case 6: {
      std::string v = UpperCase(Trim(value));
      if (v.empty() || v == "N" || v == "NO") v = "NONE";
      if (v == "Y" || v == "YES") v = "LOG";
      if (v != "LOG" && v != "NONE") error = "Answer LOG or NONE.";
      return v;
    }
    case 7:
    case 8:
      return Trim(value);
    case 10:
      return NumberInRange(value, 1, 5, error);
    case 11:
      return NumberInRange(value, 0, 31, error);
    case 12:
      return NumberInRange(value, 1, 31, error);
    default:
      error = "No such line.";
      return std::string(value);
  }
}

std::string FormatConfigFile(const ConfigValues& values) {
  std::string text;
  for (const auto& v : values) text += v + "\r\n";
  return text;
}

void SaveConfigValues(const std::string& path, const ConfigValues& values) {
  ReplaceFileContents(path, FormatConfigFile(values), Share::kExclusive);
}

}  // namespace krv
