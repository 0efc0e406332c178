// The configuration file as the set-up program edits it: the thirteen
// values, what each means, what may be typed, and writing the file whole.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace krv {

inline constexpr int kConfigLines = 13;

struct ConfigField {
  const char* label;    // short name shown beside the field
  const char* help;     // one line explaining the value
  int max_len;          // longest value the form accepts
};

const std::array<ConfigField, kConfigLines>& ConfigFields();

using ConfigValues = std::array<std::string, kConfigLines>;

// Sensible values for a new door directory (a caller on stdin/stdout).
ConfigValues DefaultConfigValues();

// Values of an existing file (missing lines keep their defaults); false when
// the file cannot be read.
bool LoadConfigValues(const std::string& path, ConfigValues& values);

// Checks and tidies one value (index 0-12): returns the value as it will be
// written, or sets `error` to a message for the sysop.
std::string NormaliseConfigValue(int index, std::string_view value, std::string& error);

// The file text: thirteen lines, each ended by CR LF.
std::string FormatConfigFile(const ConfigValues& values);

// Writes the file through a temporary file and a rename, so a half-written
// configuration is never left behind.
void SaveConfigValues(const std::string& path, const ConfigValues& values);

}  // namespace krv
