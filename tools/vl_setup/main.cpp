// The set-up program: writes the door's 13-line configuration file with the
// door's own screens and field editor. The door starts it (as VL_SETUP.COM)
// for an empty command line or SETUP; sysops may also run it directly:
//   vl_setup [CONFIG-FILE]      (default VEXALORN.CFG)
#include <unistd.h>

#include <cstdio>
#include <string>

#include "krv_lib/door/config_form.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "session_state.h"

namespace {

constexpr int kFirstRow = 4;
constexpr int kValueCol = 30;
constexpr int kHelpRow = 19;
constexpr int kMessageRow = 21;

void Say(int row, int col, int fg, int bg, const std::string& text) {
  session.OutText = text;
  krv::PutText(row, col, fg, bg, 0);
}

void DrawForm(const std::string& path, const krv::ConfigValues& values) {
  krv::PutText(1, 1, 16, 0, 0);
  Say(1, 28, 15, 0, "Vexa-Lorn Set-Up, " + session.GameVersion);
  Say(2, 1, 9, 0, std::string(80, static_cast<char>(205)));
  Say(3, 3, 7, 0, "Configuration file: " + path);
  for (int i = 0; i < krv::kConfigLines; ++i) {
    char num[8];
    std::snprintf(num, sizeof num, "%2d. ", i + 1);
    Say(kFirstRow + i, 3, 11, 0, num);
    Say(-1, -1, 14, 0, krv::ConfigFields()[i].label);
    Say(kFirstRow + i, kValueCol, 15, 0, values[i]);
  }
  Say(18, 1, 9, 0, std::string(80, static_cast<char>(196)));
  Say(23, 3, 7, 0, "Enter: next line   Up/Down arrows: move   Backspace: edit");
}

void ShowLine(int row, int fg, const std::string& text) {
  krv::ClearLineFrom(row, 1);
  Say(row, 3, fg, 0, text);
}

// Reads line `i`; returns -1 to go back a line, +1 to go on.
int EditLine(int i, krv::ConfigValues& values) {
  const krv::ConfigField& field = krv::ConfigFields()[i];
  ShowLine(kHelpRow, 7, field.help);
  for (;;) {
    int col = kValueCol;
    int row = kFirstRow + i;
    krv::ClearLineFrom(row, kValueCol);
    session.OutText = values[i];
    krv::ReadInput(row, col, 15, 1, field.max_len > 1 ? field.max_len : 2, 0, 1);
    std::string key = session.InKey;
    int step = +1;
    if (key == "ARROW_UP") step = -1;
    if (key == "ARROW_UP" || key == "ARROW_DN") key = values[i];
    std::string typed;
    for (char c : key)
      if (static_cast<unsigned char>(c) >= 32) typed.push_back(c);
    std::string error;
    std::string value = krv::NormaliseConfigValue(i, typed, error);
    if (!error.empty() && step > 0) {
      ShowLine(kMessageRow, 12, error);
      continue;
    }
    if (error.empty()) values[i] = value;
    ShowLine(kMessageRow, 7, "");
    krv::ClearLineFrom(row, kValueCol);
    Say(row, kValueCol, 15, 0, values[i]);
    return step;
  }
}

bool AskSave(const std::string& path) {
  ShowLine(kHelpRow, 15, "Save these settings to " + path + "?  [Y]es  [N]o, quit  [E]dit again ");
  for (;;) {
    krv::GetKey(2);
    std::string k = krv::UpperCase(session.InKey);
    if (k == "Y") return true;
    if (k == "N") return false;
    if (k == "E") return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "VEXALORN.CFG";
  krv::InstallSignalHandlers();
  session.LocalMode = true;
  session.DisplayMode = 1;
  session.SessionPhase = 1;
  session.UserName = "SYSOP";
  session.SessionStart = static_cast<int>(krv::DayClock());
  session.SessionEnd = session.SessionStart + 99 * 60;
  session.SecondsLeft = 99 * 60;
  krv::StartConsole(isatty(0) ? krv::ConsoleKind::kTerminal : krv::ConsoleKind::kHeadlessStdin);
  krv::Screen().SetWindow(1, 25);
  krv::ConfigValues values = krv::DefaultConfigValues();
  bool existed = krv::LoadConfigValues(path, values);
  int status = 1;
  try {
    for (;;) {
      DrawForm(path, values);
      ShowLine(kMessageRow, 10,
               existed ? "Showing the current settings: press Enter to keep a value."
                       : "New configuration: press Enter to take a suggested value.");
      for (int i = 0; i < krv::kConfigLines;) {
        i += EditLine(i, values);
        if (i < 0) i = 0;
      }
      if (AskSave(path)) {
        krv::SaveConfigValues(path, values);
        status = 0;
        break;
      }
      if (krv::UpperCase(session.InKey) == "N") break;
    }
  } catch (const krv::ProcessEnding&) {
  } catch (const krv::UnhandledError& e) {
    krv::StopConsole();
    std::fprintf(stderr, "vl_setup: could not write %s (error %d)\n", path.c_str(), e.code);
    return 1;
  }
  krv::StopConsole();
  std::printf(status == 0 ? "Saved %s.\n" : "%s left unchanged.\n", path.c_str());
  return status;
}
