// The configuration file as the set-up program edits it: the thirteen
// values, what each means, what may be typed, the form's keys, and writing
// the file whole. Lines 1-10 are the door's; the program that uses the
// library describes its own lines (11 on), which the library shows, checks
// with the program's rule and writes, but never reads.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "krv_lib/door/config.h"

namespace krv {

inline constexpr int kConfigLines = 13;
// The lines after the door's own: the program's.
inline constexpr int kProgramConfigLines = kConfigLines - kDoorConfigLines;

struct ConfigField {
  std::string label;  // short name shown beside the field
  std::string help;   // what the value does, first line
  std::string more;   // second line of the explanation (may be empty)
  int max_len = 0;    // longest value the form accepts
};

// Tidies a typed value into the one written, or sets `error` to a message
// for the sysop when the value is refused.
using ConfigValueRule = std::function<std::string(std::string_view value, std::string& error)>;

// One of the program's own lines, as the program describes it.
struct ProgramConfigLine {
  ConfigField field;
  std::string default_value;
  ConfigValueRule rule;  // none: any text, trimmed
};

// A line holding a whole number from `lo` to `hi`.
ConfigValueRule NumberFrom(int lo, int hi);

// What the program adds to the form: its lines, and the name its score
// bulletins take in a new configuration (BASE.ASC and BASE.ANS). Until a
// program says, its lines are plain text lines named by their numbers.
struct ProgramConfigForm {
  std::array<ProgramConfigLine, kProgramConfigLines> lines;
  std::string bulletin_base;
};
void UseProgramConfigForm(ProgramConfigForm form);

// All thirteen lines' fields; texts that name the program's files take its
// names from the door identity.
const std::array<ConfigField, kConfigLines>& ConfigFields();

using ConfigValues = std::array<std::string, kConfigLines>;

// Sensible values for a new door directory (a caller on stdin/stdout).
ConfigValues DefaultConfigValues();

enum class ConfigLoad {
  kMissing,     // no such file: the defaults stand
  kLoaded,      // values read (lines the file lacks keep their defaults)
  kUnreadable,  // the file is there but cannot be read
};

// Reads an existing file's values, trimmed as the door trims them.
ConfigLoad LoadConfigValues(const std::string& path, ConfigValues& values);

// Checks and tidies one value (index 0-12): returns the value as it will be
// written, or sets `error` to a message for the sysop.
std::string NormaliseConfigValue(int index, std::string_view value, std::string& error);

// The file text: thirteen lines, each ended by CR LF.
std::string FormatConfigFile(const ConfigValues& values);

// Writes the file through a temporary file and a rename, so a half-written
// configuration is never left behind. A symbolic link (nodes sharing one
// file) is followed, so the link itself stays.
void SaveConfigValues(const std::string& path, const ConfigValues& values);

// ---- the form: one line edited at a time ----------------------------------

enum class FormStep {
  kOffering,      // a new file: waiting for Y or N to start from another file's values
  kEditing,       // a line has the cursor
  kAskingToSave,  // all lines passed; waiting for Y, N or E
  kSave,          // the sysop said Y: write the file
  kQuit,          // leave without writing
};

// Second thoughts on a value the form accepts (value index 0-12): a folder
// that does not exist yet, a port that is the sysop's own terminal. Empty
// when there are none.
using ConfigCaution = std::function<std::string(int index, const std::string& value)>;

struct ConfigForm {
  ConfigValues values;
  int line = 0;            // 0-12, the line being edited
  std::string text;        // what the field shows now
  bool untouched = true;   // text is still the line's value: a typed character replaces it
  std::string message;     // why the last value was refused; empty when none
  std::string caution;     // why the last value was held back; taking it again keeps it
  std::string note;        // a word on the line the cursor was sent to
  FormStep step = FormStep::kEditing;
  ConfigCaution caution_for;
  ConfigValues cautioned;  // per line, the value its caution was shown for
  std::string offered_name;  // the file whose values are offered (and taken); empty once refused
  ConfigValues offered;
};

ConfigForm StartConfigForm(const ConfigValues& values, ConfigCaution caution_for = {});
// Starts a new file's form with the question whether to take the values of
// the configuration `name` beside it (Y: its values, the cursor on the
// drop-file directory, the line that differs between nodes; N: `values`).
ConfigForm StartConfigFormOffering(const ConfigValues& values, const std::string& name,
                                   const ConfigValues& offered, ConfigCaution caution_for = {});

// Another door configuration in the folder of `path` that a new file there
// may start from: the program's own BASE.CFG when it is there, else the first *.CFG (any
// letter case) in name order that reads as one. Empty when there is none.
std::string NeighbourConfig(const std::string& path);

// One key as the local keyboard gives it (a character; "\r"; "\b"; ESC; or
// an extended key, NUL and the scan character). Enter and Down take the
// line's value and go on, Up goes back a line (an untouched line goes back
// unchecked), a refused value stays on its line with the reason in
// `message`, a value with a caution stays there once with the caution in
// `caution`; ESC or Enter on the last line asks whether to save, and only
// "Y" there gives kSave. Ctrl-C quits at once.
void FormKey(ConfigForm& form, std::string_view key);

}  // namespace krv
