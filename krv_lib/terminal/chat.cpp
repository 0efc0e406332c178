#include "krv_lib/terminal/chat.h"

#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/time_limit.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

constexpr int kFirstTextColumn = 2;
constexpr int kWrapColumn = 77;
constexpr int kRowWidth = 79;
// The chat has no time-out: with nobody typing it just sleeps on.
constexpr double kIdleWait = 3600;

// One half of the split screen and where its next character goes.
struct Half {
  int first_row;
  int last_row;
  Colour local_fg;
  int row;
  int col = kFirstTextColumn;

  Half(int first, int last, Colour fg) : first_row(first), last_row(last), local_fg(fg), row(first) {}
};

void PutBar(int row, const std::string& text) { PutAt(row, 1, kBlack, kGrey, text); }

void DrawChatScreen() {
  PutText(-1, -1, kKeep, kBlack, LineEnd::kNone);
  PutText(-1, -1, kClearScreen, kKeep, LineEnd::kNone);
  const std::string blank_bar(kRowWidth, ' ');
  PutBar(2, blank_bar);
  PutBar(12, std::string(24, ' ') + "Split Screen Chat Now Activated" + std::string(24, ' '));
  PutBar(22, blank_bar);
  // The hint is for the sysop only.
  LocalScreen& screen = Screen();
  screen.SetColours(kBlack, kGrey);
  screen.MoveCursor(22, 1);
  screen.Print(std::string(26, ' ') + "Press ESC To End Chat Mode" + std::string(27, ' '));
  // The caller's characters come without colour sequences: they take this.
  PutText(3, 2, kLightCyan, kBlue, LineEnd::kNone);
  screen.MoveCursor(13, 2);
  screen.ShowCursor(true);
}

void Write(Half& half, std::string text) {
  if (text == "\r") {
    half.row += 1;
    half.col = 1;
    text = " ";
  }
  if (half.col >= kWrapColumn) {
    half.col = kFirstTextColumn;
    half.row += 1;
  }
  if (half.row > half.last_row) {
    for (int r = half.first_row; r <= half.last_row; ++r)
      PutAt(r, 1, kKeep, kBlack, std::string(kRowWidth, ' '));
    half.row = half.first_row;
    half.col = 1;
  }
  if (!visit.LocalMode) SendString(PositionSequence(half.row, half.col) + text);
  LocalScreen& screen = Screen();
  screen.SetColours(half.local_fg, kBlack);
  screen.MoveCursor(half.row, half.col);
  screen.ShowCursor(true);
  screen.Print(text);
  half.col += 1;
}

void Erase(Half& half) {
  if (half.row == half.first_row && half.col == kFirstTextColumn) return;
  Screen().MoveCursor(half.row, half.col);
  Screen().Print(kLocalBackspace);
  if (!visit.LocalMode) SendString(PositionSequence(half.row, half.col) + std::string(kRemoteBackspace));
  if (half.col == kFirstTextColumn) {
    half.row -= 1;
    half.col = kWrapColumn;
  } else {
    half.col -= 1;
  }
}

bool Printable(const std::string& key) { return (key >= " " && key <= "~") || key == "\r"; }

bool KeyWaiting() { return LocalKeyWaiting() || (!visit.LocalMode && DataWaiting()); }

}  // namespace

void SplitScreenChat() {
  BoardCovered chat_screen;
  visit.InKey.clear();
  DrawChatScreen();

  Half caller(3, 11, kLightCyan);
  Half sysop(13, 21, kYellow);
  for (;;) {
    CheckTimeLimit(TimeCheck::kWhenMinutesChange);
    CheckCarrier();
    CheckHangup();
    visit.InKey.clear();
    // A wake without a key (a long quiet spell, a signal) starts the next
    // turn, so the line and the time are looked at again.
    if (!KeyWaiting()) WaitForInput(kIdleWait);
    std::string sysop_key = ReadLocalKey();
    if (!visit.LocalMode) visit.InKey = NextRemoteKey();

    if (sysop_key == "\x1b") {
      visit.LastActivity = static_cast<std::int32_t>(RoundHalfEven(DayClock()));
      return;
    }
    if (sysop_key == "\b") Erase(sysop);
    if (visit.InKey == "\a" || visit.InKey == "\b") Erase(caller);
    if (Printable(visit.InKey)) Write(caller, visit.InKey);
    if (Printable(sysop_key)) Write(sysop, sysop_key);
  }
}

}  // namespace krv
