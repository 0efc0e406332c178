// The configuration file as the set-up program edits it: the thirteen
// values, what each means, what may be typed, the form's keys, and writing
// the file whole.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace krv {

inline constexpr int kConfigLines = 13;

struct ConfigField {
  const char* label;  // short name shown beside the field
  const char* help;   // what the value does, first line
  const char* more;   // second line of the explanation (may be empty)
  int max_len;        // longest value the form accepts
};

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
  kEditing,       // a line has the cursor
  kAskingToSave,  // all lines passed; waiting for Y, N or E
  kSave,          // the sysop said Y: write the file
  kQuit,          // leave without writing
};

struct ConfigForm {
  ConfigValues values;
  int line = 0;            // 0-12, the line being edited
  std::string text;        // what the field shows now
  bool untouched = true;   // text is still the line's value: a typed character replaces it
  std::string message;     // why the last value was refused; empty when none
  FormStep step = FormStep::kEditing;
};

ConfigForm StartConfigForm(const ConfigValues& values);

// One key as the local keyboard gives it (a character; "\r"; "\b"; ESC; or
// an extended key, NUL and the scan character). Enter and Down take the
// line's value and go on, Up goes back a line (an untouched line goes back
// unchecked), a refused value stays on its line with the reason in
// `message`; ESC or Enter on the last line asks whether to save, and only
// "Y" there gives kSave. Ctrl-C quits at once.
void FormKey(ConfigForm& form, std::string_view key);

}  // namespace krv
