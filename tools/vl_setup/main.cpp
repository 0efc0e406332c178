// The set-up program: writes the door's 13-line configuration file with the
// door's own screen and colours. The door starts it (as VL_SETUP.COM) for an
// empty command line or SETUP; sysops may also run it directly:
//   vl_setup [CONFIG-FILE]      (default VEXALORN.CFG in any letter case)
// Exit status 0 when the file was written, 1 when it was left as it was.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "krv_lib/door/config_form.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/door/setup_check.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/identity.h"
#include "vexalorn/settings.h"

using enum krv::Colour;

namespace {

constexpr int kFirstRow = 4;
constexpr int kNumberCol = 3;
constexpr int kLabelCol = 7;
constexpr int kValueCol = 28;
constexpr int kValueWidth = 80 - kValueCol;  // the field bar may reach the last column
constexpr int kRuleRow = kFirstRow + krv::kConfigLines;
constexpr int kHelpRow = kRuleRow + 1;
constexpr int kMessageRow = kHelpRow + 3;
constexpr int kKeysRow = 24;

constexpr char kDoubleRule = static_cast<char>(205);
constexpr char kSingleRule = static_cast<char>(196);

// A whole row of text from column 3; cut at the screen's edge so it never
// runs on into the next row.
void SayLine(int row, krv::Colour fg, const std::string& text) {
  krv::ClearLineFrom(row, 1);
  krv::PutAt(row, kNumberCol, fg, kBlack, text.substr(0, 80 - kNumberCol));
}

// The end of a text too long for its place, so the cursor's end shows.
std::string Tail(const std::string& text, int width) {
  return static_cast<int>(text.size()) <= width ? text : text.substr(text.size() - width);
}

// Where the values shown come from, beside the file's name.
std::string ValuesState(krv::ConfigLoad load, const krv::ConfigForm& form) {
  if (load == krv::ConfigLoad::kLoaded) return "  (current values)";
  if (form.step == krv::FormStep::kOffering) return "  (new file)";
  if (!form.offered_name.empty()) return "  (new file: values of " + form.offered_name + ")";
  return "  (new file: suggested values)";
}

void DrawFileLine(const std::string& path, const std::string& state) {
  krv::PutAt(3, kNumberCol, kGrey, kBlack, "Configuration file: ");
  krv::PutNext(kWhite, kBlack, Tail(path, 77 - 20 - static_cast<int>(state.size())));
  krv::PutNext(kLightGreen, kBlack, state);
  krv::ClearLineFrom(3, krv::Screen().CursorCol());
}

void DrawFrame() {
  krv::Screen().SetWindow(1, 25);
  krv::PutAt(1, 1, kClearScreen, kBlack, "");
  const std::string title = vl::kIdentity.title + " Set-Up " + vl::kIdentity.version;
  krv::PutAt(1, (80 - static_cast<int>(title.size())) / 2 + 1, kWhite, kBlack, title);
  krv::PutAt(2, 1, kLightBlue, kBlack, std::string(80, kDoubleRule));
  for (int i = 0; i < krv::kConfigLines; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d.", i + 1);
    krv::PutAt(kFirstRow + i, kNumberCol, kLightCyan, kBlack, number);
    krv::PutAt(kFirstRow + i, kLabelCol, kYellow, kBlack, krv::ConfigFields()[i].label);
  }
  krv::PutAt(kRuleRow, 1, kLightBlue, kBlack, std::string(80, kSingleRule));
  krv::PutAt(kKeysRow, kNumberCol, kGrey, kBlack,
      "Enter/Down: next line   Up: back a line   Esc: done   Ctrl-C: quit unsaved");
}

// The edited line's field: its longest value and a place for the cursor.
int BarWidth(int line) { return std::min(krv::ConfigFields()[line].max_len + 1, kValueWidth); }

void DrawValues(const krv::ConfigForm& form) {
  for (int i = 0; i < krv::kConfigLines; ++i) {
    const int row = kFirstRow + i;
    krv::ClearLineFrom(row, kValueCol);
    if (i == form.line && form.step == krv::FormStep::kEditing) {
      const int bar = BarWidth(i);
      std::string shown = Tail(form.text, bar - 1);
      krv::PutAt(row, kValueCol, kWhite, kBlue, shown + std::string(bar - shown.size(), ' '));
    } else {
      krv::PutAt(row, kValueCol, kWhite, kBlack, Tail(form.values[i], kValueWidth - 1));
    }
  }
}

// A text of up to two rows from `row`, broken at a space.
void SayTwoLines(int row, krv::Colour fg, const std::string& text) {
  constexpr std::size_t kWidth = 80 - kNumberCol;
  std::size_t cut = text.size() <= kWidth ? text.size() : text.rfind(' ', kWidth);
  if (cut == std::string::npos || cut == 0) cut = kWidth;
  SayLine(row, fg, text.substr(0, cut));
  SayLine(row + 1, fg, cut < text.size() ? text.substr(text.find_first_not_of(' ', cut)) : "");
}

void DrawHelp(const krv::ConfigForm& form) {
  if (form.step == krv::FormStep::kOffering) {
    SayLine(kHelpRow, kGrey, form.offered_name + " is in this folder.");
    SayLine(kHelpRow + 1, kWhite, "Start from its values?  Y = yes   N = no, the suggested values ");
  } else if (form.step == krv::FormStep::kAskingToSave) {
    SayLine(kHelpRow, kGrey, "Every line is set.");
    SayLine(kHelpRow + 1, kWhite, "Save this configuration?  Y = save   N = quit unsaved   E = edit again ");
  } else {
    const krv::ConfigField& field = krv::ConfigFields()[form.line];
    SayLine(kHelpRow, kGrey, field.help);
    SayLine(kHelpRow + 1, kGrey, field.more);
  }
  for (int row = kMessageRow; row < kKeysRow; ++row) krv::ClearLineFrom(row, 1);
  if (!form.message.empty()) {
    bool refused = form.step == krv::FormStep::kEditing;
    SayLine(kMessageRow, kLightRed, (refused ? "Not accepted: " : "") + form.message);
  } else if (!form.caution.empty()) {
    SayTwoLines(kMessageRow, kYellow, "Check: " + form.caution);
    SayLine(kMessageRow + 2, kGrey, "Enter again keeps this value; or change it.");
  } else if (!form.note.empty()) {
    SayTwoLines(kMessageRow, kLightCyan, form.note);
  }
}

void Draw(const krv::ConfigForm& form) {
  DrawValues(form);
  DrawHelp(form);
  krv::LocalScreen& screen = krv::Screen();
  if (form.step == krv::FormStep::kOffering) {
    screen.MoveCursor(kHelpRow + 1, 67);
  } else if (form.step == krv::FormStep::kAskingToSave) {
    screen.MoveCursor(kHelpRow + 1, 75);
  } else {
    const int shown = static_cast<int>(Tail(form.text, BarWidth(form.line) - 1).size());
    screen.MoveCursor(kFirstRow + form.line, kValueCol + shown);
  }
  screen.ShowCursor(true);
}

// The sysop's terminal has gone (its window closed without a signal). A
// hung-up terminal also reports itself readable (an end of file), so the
// hang-up alone decides: keys still unread there would only be typed into
// a form nobody sees.
bool TerminalGone() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The next key, or empty once the program must stop (a hang-up or terminate
// signal, Ctrl-C sent as a signal, or the terminal gone).
std::string NextKey() {
  for (;;) {
    std::string key = krv::ReadLocalKey();
    if (!key.empty()) return key;
    if (krv::HangupSignalled() || TerminalGone()) return {};
    constexpr double kADay = 86400;
    krv::WaitForInput(kADay);
  }
}

// An interrupt from outside (kill -INT, or a terminal not in raw mode) ends
// the program the way a hang-up does: the terminal restored, nothing written.
void TreatInterruptAsHangup() {
  struct sigaction hangup {};
  sigaction(SIGTERM, nullptr, &hangup);
  sigaction(SIGINT, &hangup, nullptr);
}

std::string WriteErrorText(int code) {
  switch (code) {
    case krv::error_code::kPermissionDenied: return "permission denied";
    case krv::error_code::kPathNotFound: return "no such directory";
    default: return "error " + std::to_string(code);
  }
}

// The form for `path`: values are checked against this machine as the
// door will find it, from the configuration's folder; a new file is offered
// the values of a configuration beside it (another node's).
krv::ConfigForm StartForm(const std::string& path, krv::ConfigLoad load,
                          const krv::ConfigValues& values) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  krv::ConfigCaution caution = [folder](int index, const std::string& value) {
    return krv::SetupCaution(index, value, folder.empty() ? "." : folder);
  };
  std::string neighbour = load == krv::ConfigLoad::kMissing ? krv::NeighbourConfig(path) : "";
  krv::ConfigValues offered = krv::DefaultConfigValues();
  if (neighbour.empty() || krv::LoadConfigValues(neighbour, offered) != krv::ConfigLoad::kLoaded)
    return krv::StartConfigForm(values, caution);
  return krv::StartConfigFormOffering(values, std::filesystem::path(neighbour).filename().string(),
                                      offered, caution);
}

int Usage() {
  std::fprintf(stderr,
               "usage: vl_setup [CONFIG-FILE]\n"
               "Writes the door's configuration file (default VEXALORN.CFG).\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  krv::SetDoorIdentity(vl::kIdentity);
  vl::RegisterGameSettings();
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) return Usage();
  const std::string path = argc == 2 ? argv[1] : krv::FindFileAnyCase(vl::kIdentity.file_base_name + ".CFG");

  krv::ConfigValues values = krv::DefaultConfigValues();
  const krv::ConfigLoad load = krv::LoadConfigValues(path, values);
  if (load == krv::ConfigLoad::kUnreadable) {
    std::fprintf(stderr, "vl_setup: cannot read %s; it is left as it is.\n", path.c_str());
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vl_setup: run it in a terminal.\n");
    return 1;
  }

  krv::InstallSignalHandlers();
  TreatInterruptAsHangup();
  krv::MakeVisitLocal();  // the sysop at the console is the only one there
  krv::SetDisplayMode(krv::DisplayMode::kColour);
  krv::SetStderrIsCaller(false);
  krv::StartConsole(krv::ConsoleKind::kTerminal);
  if (!krv::ConsoleAttached()) {
    krv::StopConsole();
    return 1;  // the console has said why
  }

  krv::ConfigForm form = StartForm(path, load, values);
  std::string failure;
  try {
    DrawFrame();
    for (;;) {
      while (form.step != krv::FormStep::kSave && form.step != krv::FormStep::kQuit) {
        DrawFileLine(path, ValuesState(load, form));
        Draw(form);
        std::string key = NextKey();
        if (key.empty()) form.step = krv::FormStep::kQuit;
        else krv::FormKey(form, key);
      }
      if (form.step != krv::FormStep::kSave) break;
      try {
        krv::SaveConfigValues(path, form.values);
        break;
      } catch (const krv::UnhandledError& e) {
        // The typed values stay: the sysop may make the directory or fix
        // its permissions in another window and answer Y again.
        form.step = krv::FormStep::kAskingToSave;
        form.message = "Cannot write the file (" + WriteErrorText(e.code) + "); Y tries again.";
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  krv::StopConsole();

  if (!failure.empty()) {
    std::fprintf(stderr, "vl_setup: %s; %s is left as it was.\n", failure.c_str(), path.c_str());
    return 1;
  }
  if (form.step == krv::FormStep::kSave) {
    std::printf("Saved %s.\n", path.c_str());
    return 0;
  }
  std::printf("%s left as it was.\n", path.c_str());
  return 1;
}
