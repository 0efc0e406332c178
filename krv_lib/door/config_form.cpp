#include "krv_lib/door/config_form.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/text_helpers.h"

namespace krv {
namespace {

// Empty text does not count as a number, so an empty IRQ after "/" is refused. Digits only also
// keeps std::stoi from throwing on letters.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A function-local static: until UseProgramConfigForm is called, the program's lines have no
// labels, no defaults and no rules.
ProgramConfigForm& ProgramForm() {
  static ProgramConfigForm form;
  return form;
}

// Returns the trimmed text whether it is accepted or refused; only `error` tells the two apart.
// For example, "1016/4" passes, "1016" is refused for lacking its IRQ, and "2/16" is refused
// because 16 is above 15.
std::string PortSetting(std::string_view value, std::string& error) {
  std::string v = Trim(value);
  std::string port = v, irq;
  if (auto slash = v.find('/'); slash != std::string::npos) {
    port = v.substr(0, slash);
    irq = v.substr(slash + 1);
    // The length test runs before std::stoi, so "007" is refused even though it is 7.
    if (!AllDigits(irq) || irq.size() > 2 || std::stoi(irq) > 15) {
      error = "The IRQ after / must be a number from 0 to 15.";
      return v;
    }
  }
  bool known = port == "0" || port == "1" || port == "2" || port == "3" || port == "4" ||
               port == "1016" || port == "760" || port == "1000" || port == "744";
  if (!known) {
    error = "Use 0 (stdin/stdout), 1-4, or 1016, 760, 1000, 744 plus /IRQ.";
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

bool IsNodeCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// The name is trimmed and upper-cased before the test. For example, "dorinfo1.def" becomes
// "DORINFO1.DEF" and is accepted, while "DORINFO10.DEF" has 13 characters and is refused.
std::string DropFileName(std::string_view value, std::string& error) {
  std::string v = UpperCase(Trim(value));
  if (v == "DOOR.SYS" || v == "DOOR32.SYS" || v == "CALLINFO.BBS" || v == "SFDOORS.DAT") return v;
  // The door recognises DORINFO by its first seven characters as written, so
  // the name is kept in upper case.
  if (v.size() == 12 && v.rfind("DORINFO", 0) == 0 && v.substr(8) == ".DEF" &&
      IsNodeCharacter(v[7]))
    return v;
  error = "Use DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT or DORINFOn.DEF.";
  return v;
}

// Used for the BBS name, the sysop name and the door name (indexes 2, 3 and 9).
std::string Required(std::string_view value, std::string& error) {
  std::string v = Trim(value);
  if (v.empty()) error = "This line may not be empty.";
  return v;
}

// The clamp keeps the cursor within 0-12, so Up on the first line stays there. The field is
// reloaded from the stored value, which drops any unsaved typing.
void GoToLine(ConfigForm& form, int line) {
  form.line = std::clamp(line, 0, kConfigLines - 1);
  form.text = form.values[form.line];
  form.untouched = true;
  form.caution.clear();
  form.note.clear();
}

// Takes the field's text as the line's value; false (and the reason in
// `message`) when it is refused, or (with the caution in `caution`) the
// first time it is taken despite a caution.
bool TakeLine(ConfigForm& form) {
  std::string error;
  std::string value = NormaliseConfigValue(form.line, form.text, error);
  form.caution.clear();
  form.note.clear();
  if (!error.empty()) {
    form.message = error;
    return false;
  }
  form.message.clear();
  // The field shows the tidied value even when a caution holds it back.
  form.text = value;
  // A caution is shown once per value: `cautioned` remembers it, so taking the same value again
  // passes. A changed value is asked about afresh.
  if (form.caution_for && form.cautioned[form.line] != value) {
    std::string caution = form.caution_for(form.line, value);
    if (!caution.empty()) {
      form.caution = caution;
      form.cautioned[form.line] = value;
      return false;
    }
  }
  form.values[form.line] = value;
  return true;
}

// Values read from an old file were never checked: the first refused one
// gets the cursor instead of the question.
void AskToSave(ConfigForm& form) {
  for (int i = 0; i < kConfigLines; ++i) {
    std::string error;
    NormaliseConfigValue(i, form.values[i], error);
    if (!error.empty()) {
      GoToLine(form, i);
      form.message = error;
      return;
    }
  }
  form.message.clear();
  form.step = FormStep::kAskingToSave;
}

constexpr int kDropFileDirLine = 5;
constexpr std::string_view kCtrlC = "\x03";
constexpr std::string_view kEscape = "\x1b";
// Extended keys arrive as NUL plus a scan character. The explicit length of 2 is needed because a
// literal that starts with NUL would otherwise give an empty view.
constexpr std::string_view kUp("\0H", 2);
constexpr std::string_view kDown("\0P", 2);

// The question whether to start a new file from another file's values.
void OfferingKey(ConfigForm& form, std::string_view key) {
  // Y copies all thirteen offered values, the program's lines included. Any key other than Y, N or
  // ESC is ignored, and the question stays.
  if (key == "Y" || key == "y") {
    form.values = form.offered;
    form.step = FormStep::kEditing;
    GoToLine(form, kDropFileDirLine);
    form.note = "These are " + form.offered_name +
                "'s values; line 6 is its drop-file directory: give this node's.";
  } else if (key == "N" || key == "n" || key == kEscape) {
    form.step = FormStep::kEditing;
    form.offered_name.clear();
    GoToLine(form, 0);
  }
}

void EditingKey(ConfigForm& form, std::string_view key) {
  // ESC first takes the current line; a refused or cautioned value keeps the cursor there instead
  // of asking to save.
  if (key == kEscape) {
    if (TakeLine(form)) AskToSave(form);
  } else if (key == "\r" || key == "\t" || key == kDown) {
    if (!TakeLine(form)) return;
    if (form.line == kConfigLines - 1) AskToSave(form);
    else GoToLine(form, form.line + 1);
  } else if (key == kUp) {
    // An untouched line still holds its stored value, so the cursor moves back without a check.
    // The old refusal message is cleared because it no longer applies.
    if (form.untouched) {
      form.message.clear();
      GoToLine(form, form.line - 1);
    } else if (TakeLine(form)) {
      GoToLine(form, form.line - 1);
    }
  } else if (key == "\b") {
    // Backspace edits the shown value rather than replacing it, and marks the line as touched so
    // it is checked when it is left.
    form.untouched = false;
    if (!form.text.empty()) form.text.pop_back();
  } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != 127) {
    if (form.untouched) form.text.clear();
    form.untouched = false;
    if (static_cast<int>(form.text.size()) < ConfigFields()[form.line].max_len)
      form.text.push_back(key[0]);
  }
}

}  // namespace

// Accepts at most three digits and returns them with leading zeros dropped. For example, with
// NumberFrom(1, 50), "007" gives "7", while "0050" is refused for its length.
ConfigValueRule NumberFrom(int lo, int hi) {
  return [lo, hi](std::string_view value, std::string& error) {
    std::string v = Trim(value);
    if (!AllDigits(v) || v.size() > 3 || std::stoi(v) < lo || std::stoi(v) > hi) {
      error = "Enter a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ".";
      return v;
    }
    return std::to_string(std::stoi(v));
  };
}

void UseProgramConfigForm(ProgramConfigForm form) { ProgramForm() = std::move(form); }

const std::array<ConfigField, kConfigLines>& ConfigFields() {
  const std::string base = Identity().file_base_name;
  const std::string bulletin =
      ProgramForm().bulletin_base.empty() ? "scores" : LowerCase(ProgramForm().bulletin_base);
  // Rebuilt at every call (it is cheap) so the texts follow the identity and
  // the program's form; references taken earlier stay valid.
  static std::array<ConfigField, kConfigLines> fields;
  fields = {{
      {"Caller's line",
       "0: the caller is on the door's standard input/output (Linux BBS packages).",
       "1-4: serial port /dev/ttyS0-3 (or 1016, 760, 1000, 744 with an IRQ: 1016/4).", 7},
      {"Multi-node (Y/N)",
       "Y when several nodes run the door in this directory and share its scores;",
       "every visit then ends by 23:59:55 so the next day can start cleanly.", 1},
      {"BBS name", "Your BBS's name, shown to the caller when the door closes.", "", 40},
      {"Sysop name",
       "Your name; a LOCAL game (" + ProgramName() + " " + base + ".CFG LOCAL) is played under it.",
       "", 36},
      {"Drop file name",
       "The file your BBS writes: DOOR.SYS, CALLINFO.BBS, SFDOORS.DAT, DORINFOn.DEF",
       "(n: node), or DOOR32.SYS: it hands over the caller's socket; line 1 is unused.",
       12},
      {"Drop file directory", "Where your BBS writes that file for this node, e.g. /srv/bbs/node1/.",
       "It ends in / (the name is joined on directly); ./ is the door directory.", 52},
      {"Activity log", "LOG: three lines per visit in " + base + ".LOG in the door directory.",
       "NONE: no log.", 4},
      {"Plain bulletin", "Where the door writes the plain-text score bulletin for your BBS,",
       "e.g. /srv/bbs/text/" + bulletin + ".asc. Leave line 8 or 9 empty for no bulletins.", 52},
      {"ANSI bulletin", "Where the door writes the ANSI (colour) score bulletin,",
       "e.g. /srv/bbs/text/" + bulletin + ".ans. Leave line 8 or 9 empty for no bulletins.", 52},
      {"Door name", "The door's name as your BBS lists it, shown when the door closes.", "", 36},
  }};
  for (int i = 0; i < kProgramConfigLines; ++i) {
    ConfigField field = ProgramForm().lines[i].field;
    if (field.label.empty()) field = {"Line " + std::to_string(kDoorConfigLines + i + 1), "", "", 52};
    fields[kDoorConfigLines + i] = field;
  }
  return fields;
}

ConfigValues DefaultConfigValues() {
  const std::string bulletin = ProgramForm().bulletin_base;
  ConfigValues values = {"0", "N", "My BBS", "Sysop", "DOOR.SYS", "./", "LOG",
                         bulletin.empty() ? "" : bulletin + ".ASC",
                         bulletin.empty() ? "" : bulletin + ".ANS", Identity().title};
  for (int i = 0; i < kProgramConfigLines; ++i)
    values[kDoorConfigLines + i] = ProgramForm().lines[i].default_value;
  return values;
}

// Values are only trimmed here, not checked; AskToSave checks them before the save question. Lines
// past the thirteenth are ignored, and lines the file lacks keep whatever `values` already held.
ConfigLoad LoadConfigValues(const std::string& path, ConfigValues& values) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  // std::filesystem::status with an error_code does not throw. A status failure other than "not
  // found" gives a type that is not regular, so it counts as unreadable.
  if (status.type() == std::filesystem::file_type::not_found) return ConfigLoad::kMissing;
  if (status.type() != std::filesystem::file_type::regular) return ConfigLoad::kUnreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ConfigLoad::kUnreadable;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return ConfigLoad::kUnreadable;
  auto lines = SplitLines(text);
  for (size_t i = 0; i < lines.size() && i < values.size(); ++i) values[i] = Trim(lines[i]);
  return ConfigLoad::kLoaded;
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
      // For example, "/srv/bbs/node1" becomes "/srv/bbs/node1/". An empty value stays empty, so
      // the drop-file name alone becomes the path.
      std::string v = Trim(value);
      // The door joins the directory and the name with nothing between.
      if (!v.empty() && v.back() != '/') v += '/';
      return v;
    }
    case 6: {
      std::string v = UpperCase(Trim(value));
      // An empty line counts as NONE, so no log is written.
      if (v.empty() || v == "N" || v == "NO") v = "NONE";
      if (v == "Y" || v == "YES") v = "LOG";
      if (v != "LOG" && v != "NONE") error = "Answer LOG or NONE.";
      return v;
    }
    // Bulletin paths are only trimmed; either may be empty.
    case 7:
    case 8:
      return Trim(value);
    default:
      // An out-of-range index returns the raw value with an error. A program line without a rule
      // is only trimmed.
      if (index < kDoorConfigLines || index >= kConfigLines) {
        error = "No such line.";
        return std::string(value);
      }
      if (const ConfigValueRule& rule = ProgramForm().lines[index - kDoorConfigLines].rule)
        return rule(value, error);
      return Trim(value);
  }
}

// Every line ends in CR LF, the last one included, so thirteen values give thirteen lines.
std::string FormatConfigFile(const ConfigValues& values) {
  std::string text;
  for (const auto& v : values) text += v + "\r\n";
  return text;
}

void SaveConfigValues(const std::string& path, const ConfigValues& values) {
  std::string target = path;
  std::error_code ec;
  // If the link cannot be resolved, the write goes to the path as given.
  if (std::filesystem::is_symlink(path, ec)) {
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved.string();
  }
  ReplaceFileContents(target, FormatConfigFile(values), Share::kExclusive);
}

ConfigForm StartConfigForm(const ConfigValues& values, ConfigCaution caution_for) {
  ConfigForm form;
  form.values = values;
  form.caution_for = std::move(caution_for);
  GoToLine(form, 0);
  return form;
}

ConfigForm StartConfigFormOffering(const ConfigValues& values, const std::string& name,
                                   const ConfigValues& offered, ConfigCaution caution_for) {
  ConfigForm form = StartConfigForm(values, std::move(caution_for));
  // GoToLine(form, 0) has already run, so after N the cursor is on the first line with `values` in
  // place.
  form.step = FormStep::kOffering;
  form.offered_name = name;
  form.offered = offered;
  return form;
}

std::string NeighbourConfig(const std::string& path) {
  namespace fs = std::filesystem;
  // Only the folder of `path` is scanned. The file itself is skipped by its exact name, letter
  // case included.
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".CFG" &&
        name != fs::path(path).filename().string())
      names.push_back(name);
  }
  // The door's own default name first, then name order.
  const std::string own = Identity().file_base_name + ".CFG";
  // The program's own BASE.CFG sorts first in any letter case; the rest sort by byte order, so
  // upper-case names come before lower-case ones.
  std::sort(names.begin(), names.end(), [&own](const std::string& a, const std::string& b) {
    bool a_first = UpperCase(a) == own, b_first = UpperCase(b) == own;
    return a_first != b_first ? a_first : a < b;
  });
  for (const std::string& name : names) {
    ConfigValues values = DefaultConfigValues();
    std::string error;
    std::string full = (folder / name).string();
    if (LoadConfigValues(full, values) == ConfigLoad::kLoaded &&
        (NormaliseConfigValue(4, values[4], error), error.empty()))
      return full;
  }
  return {};
}

void FormKey(ConfigForm& form, std::string_view key) {
  // Ctrl-C quits from every step, the save question included, without writing.
  if (key == kCtrlC) {
    form.step = FormStep::kQuit;
    return;
  }
  switch (form.step) {
    case FormStep::kOffering:
      OfferingKey(form, key);
      return;
    case FormStep::kEditing:
      EditingKey(form, key);
      return;
    case FormStep::kAskingToSave:
      if (key == "Y" || key == "y") form.step = FormStep::kSave;
      if (key == "N" || key == "n") form.step = FormStep::kQuit;
      if (key == "E" || key == "e" || key == kEscape) {
        form.step = FormStep::kEditing;
        GoToLine(form, 0);
      }
      return;
    // Once the form is finished, further keys change nothing; the caller writes the file or
    // leaves.
    case FormStep::kSave:
    case FormStep::kQuit:
      return;
  }
}

}  // namespace krv
