#include "krv_lib/door/text_display.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "krv_lib/door/door_text.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/system_log.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/pause.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

// An opening screen is at most this long; anything after it is not shown.
constexpr std::int64_t kMaxOpeningScreen = 32768;
// The opening screen goes out in this many equal pieces (and a shorter
// rest), so the keyboard is looked at between them for the "S" that stops it.
constexpr std::size_t kPieces = 23;
constexpr int kPageLines = 18;

// The column that puts the middle of a text of `length` characters at
// column 40: 40 - length / 2 with the whole of it rounded down, so an odd
// length leans a column to the left.
int CentredColumn(std::size_t length) { return 40 - static_cast<int>((length + 1) / 2); }

Share SharedWhenMultiNode() { return visit.MultiNode ? Share::kShared : Share::kPlain; }

// The bytes an opening screen shows: all but the last (normally the
// end-of-file mark) of a file within the size limit, the first 32768 of a
// longer one; without its first clear-screen sequence. Nothing for a file
// too short to hold more than its end mark: there is no screen to wait on.
std::optional<std::string> OpeningScreenText(const std::string& path) {
  DataFile file = DataFile::Open(path, OpenMode::kInput, SharedWhenMultiNode());
  std::int64_t size = file.Size();
  std::int64_t shown = size > kMaxOpeningScreen ? kMaxOpeningScreen : size - 1;
  if (shown <= 0) {
    file.Close();
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(shown), '\0');
  file.ReadAt(0, text.data(), text.size());
  file.Close();
  std::string::size_type clear = text.find("\x1b[2J");
  if (clear != std::string::npos) text.erase(clear, 4);
  return text;
}

// The instructions' lines. Without the file the caller is told, centred as
// a heading, and plays on; the sysop finds it named in the system log.
std::vector<std::string> InstructionLines() {
  std::string path = Identity().file_base_name + ".HPS";
  if (FileExists(path)) return ReadTextLines(path, SharedWhenMultiNode());
  SystemLog(LogSeverity::kWarning,
            "A caller asked for the instructions, but " + FullPath(path) + " is missing.");
  return {"~Sorry, the instructions are not available."};
}

// Sends one part of the opening screen to both screens.
void ShowPart(const std::string& part) {
  ConsoleRawWrite(part);
  if (!visit.LocalMode) {
    CheckCarrier();
    SendString(part);
  }
}

}  // namespace

void ShowOpeningScreen(DisplayMode mode) {
  if (mode != DisplayMode::kColour && mode != DisplayMode::kMono) return;
  std::string path = Identity().file_base_name + (mode == DisplayMode::kColour ? ".ANS" : ".ASC");
  ClearBothScreens();
  if (!FileExists(path)) return;
  std::optional<std::string> screen = OpeningScreenText(path);
  if (!screen) return;
  const std::string& text = *screen;

  std::size_t piece = text.size() / kPieces;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kPieces; ++i, at += piece) {
    ConsoleRawWrite(std::string_view(text).substr(at, piece));
    CheckCarrier();
    std::string key = PollKeys();
    if (!visit.LocalMode) SendString(std::string_view(text).substr(at, piece));
    if (UpperCase(key) == "S") return;
  }
  if (at < text.size()) ShowPart(text.substr(at));
  Pause(5, PauseKind::kKeyEndsIt);
  WipeLocalScreen();
}

void ScrollLocalWindow(int top, int left, int bottom, int right, int lines, int attribute) {
  // The sign picks the direction (up or down); the PC's window scroll takes
  // only the count, as one byte, so a count of 256 blanks like 0 does.
  int count = lines % 256;
  if (count < 0) count = -count;
  Screen().ScrollRect(top, left, bottom, right, lines < 0 ? -count : count,
                      static_cast<std::uint8_t>(attribute & 0xff));
}

void WipeLocalScreen() {
  struct Band {
    int top, bottom;
  };
  static constexpr Band kBands[] = {{1, 12}, {13, 23}};
  // Where nobody sees it the wipe would only keep the caller waiting; the
  // text area ends up blank all the same.
  if (!LocalScreenWatched()) {
    ScrollLocalWindow(kBands[0].top, 1, kBands[1].bottom, 80, 0, 7);
    return;
  }
  for (int step = 0; step < 12; ++step) {
    // Neighbouring strips move in opposite directions, the lower band
    // starting the other way round, like a venetian blind.
    int direction = -1;
    for (const Band& band : kBands) {
      for (int left = 1; left <= 65; left += 16) {
        ScrollLocalWindow(band.top, left, band.bottom, left + 15, direction, 7);
        direction = -direction;
      }
    }
    Pause(0.01, PauseKind::kSleepThroughKeys);
  }
}

void ShowInstructions(int border_char, Colour title_colour, Colour text_colour, Colour prompt_colour,
                      Colour key_colour) {
  BoardCovered instructions_screen;
  ClearBothScreens();

  std::string title = "- " + Identity().title + " Instructions -";
  int title_col = CentredColumn(title.size());
  PutAt(1, title_col, title_colour, kBlack, "- ");
  PutNext(kWhite, kKeep, Identity().title + " Instructions");
  PutNext(title_colour, kKeep, " -");
  PutAt(2, 20, title_colour, kKeep, std::string(40, '\xcd'));
  std::string border(80, static_cast<char>(border_char));
  PutAt(3, 1, kKeep, kKeep, border);
  PutAt(22, 1, kKeep, kKeep, border);

  std::vector<std::string> lines = InstructionLines();
  int count = 0;
  int col = 1;
  for (std::string& line : lines) {
    ++count;
    if (!line.empty() && line[0] == '~') {
      line[0] = ' ';
      // A centred line wider than the screen starts at its left edge.
      col = std::max(1, CentredColumn(line.size()));
    }
    PutAt(count + 3, col, text_colour, kKeep, line);
    if (count == kPageLines) {
      count = 0;
      PutAt(23, 26, key_colour, kKeep, "*** ");
      PutNext(prompt_colour, kKeep, "[");
      PutNext(key_colour, kKeep, "C");
      PutNext(prompt_colour, kKeep, "]ontinue   [");
      PutNext(key_colour, kKeep, "A");
      PutNext(prompt_colour, kKeep, "]bort ");
      PutNext(key_colour, kKeep, "***");
      GetKey(KeyClass::kAlphanumeric);
      if (UpperCase(visit.InKey) == "A") return;
      ClearLineFrom(23, 26);
      for (int row = 4; row <= 21; ++row) ClearLineFrom(row, 1);
    }
  }
  PutAt(23, 26, key_colour, kKeep, "*** ");
  PutNext(prompt_colour, kKeep, "Any Key For Main Menu");
  PutNext(key_colour, kKeep, " ***");
  GetKey(KeyClass::kAlphanumeric);
  ClearLineFrom(23, 26);
}

}  // namespace krv
