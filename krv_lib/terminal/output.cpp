#include "krv_lib/terminal/output.h"

#include <string>

#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {
namespace {

constexpr const char* kForegroundSequences[16] = {
    "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m",  //
    "\x1b[0;31m", "\x1b[0;35m", "\x1b[0;33m", "\x1b[0;37m",  //
    "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",  //
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m",
};
constexpr const char* kBackgroundSequences[8] = {
    "\x1b[40m", "\x1b[44m", "\x1b[42m", "\x1b[46m",
    "\x1b[41m", "\x1b[45m", "\x1b[43m", "\x1b[47m",
};
// A monochrome caller gets black, grey or white on black or grey.
void MapToMonochrome(int& fg, int& bg) {
  if (fg >= 1 && fg <= 7) fg = 7;
  else if (fg >= 9 && fg <= 15) fg = 15;
  if (bg >= 0 && bg <= 6) bg = 0;
}

void SendToCaller(const std::string& bytes) {
  if (visit.LocalMode) return;
  CheckCarrier();
  SendString(bytes);
}

}  // namespace

std::string PositionSequence(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

void SetDisplayMode(DisplayMode mode) { visit.DisplayMode = mode; }

void SetColor(Colour fg_colour, Colour bg_colour) {
  int fg = Number(fg_colour);
  int bg = Number(bg_colour);
  if (visit.DisplayMode == DisplayMode::kMono) MapToMonochrome(fg, bg);

  std::string fg_seq;
  if (fg >= 0 && fg <= 15) {
    Screen().SetColours(static_cast<Colour>(fg), Colour::kKeep);
    visit.CurrentFg = static_cast<Colour>(fg);
    fg_seq = kForegroundSequences[fg];
  } else if (fg == Number(Colour::kClearScreen)) {
    fg_seq = "\x1b[2J";
  }
  // "ESC[0;..m" resets every attribute on the caller's side, the background
  // too, so a background in force must be sent again behind it.
  bool resets_attributes = fg >= 0 && !(fg >= 8 && fg <= 15);
  if (resets_attributes && bg < 0 && visit.CurrentBg != Colour::kBlack) bg = Number(visit.CurrentBg);

  std::string bg_seq;
  if (bg >= 0 && bg <= 7) {
    Screen().SetColours(Colour::kKeep, static_cast<Colour>(bg));
    visit.CurrentBg = static_cast<Colour>(bg);
    bg_seq = kBackgroundSequences[bg];
  }

  std::string joined;
  if (fg == Number(Colour::kClearScreen)) {
    joined = bg_seq + fg_seq;
    Screen().ClearWindow();
  } else {
    joined = fg_seq + bg_seq;
  }
  // With no colour given nothing goes out, but the carrier is still watched.
  SendToCaller(joined);
}

void PutText(int row, int col, Colour fg, Colour bg, LineEnd line_end, std::string_view text) {
  SetColor(fg, bg);
  CheckCarrier();
  // A lone bell is never sent; it rings only on a local session's screen.
  if (text == "\a" && !visit.LocalMode) text = {};

  std::string copy;
  if (row > 0) copy = PositionSequence(row, col);
  copy += text;
  if (line_end != LineEnd::kNone) copy += "\r\n";

  if (line_end != LineEnd::kCallerOnly) {
    LocalScreen& screen = Screen();
    if (row > 0) {
      screen.MoveCursor(row, col);
      screen.ShowCursor(false);
    }
    screen.Print(text);
    if (line_end == LineEnd::kBoth) screen.NewLine();
  }
  if (!visit.LocalMode && !copy.empty()) SendString(copy);
}

void ClearLineFrom(int row, int col) {
  int count = 81 - col;
  SendToCaller(PositionSequence(row, col) + "\x1b[K");
  LocalScreen& screen = Screen();
  screen.MoveCursor(row, col);
  screen.ShowCursor(false);
  screen.Print(std::string(count > 0 ? count : 0, ' '));
}

void ResetLocalColours() {
  Screen().SetColours(Colour::kGrey, Colour::kBlack);
  visit.CurrentFg = Colour::kGrey;
  visit.CurrentBg = Colour::kBlack;
}

// There is no BIOS data area to read on Linux. The sysop's screen is a
// terminal emulator (or no screen at all, headless), and every terminal a
// sysop runs the door in today shows the 16 PC colours, so the local display
// is reported as colour.
DisplayMode DetectLocalDisplay() { return DisplayMode::kColour; }

void PutAt(int row, int col, Colour fg, Colour bg, std::string_view text) {
  PutText(row, col, fg, bg, LineEnd::kNone, text);
}

void PutNext(Colour fg, Colour bg, std::string_view text) {
  PutText(-1, -1, fg, bg, LineEnd::kNone, text);
}

}  // namespace krv
