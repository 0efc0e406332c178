#include "krv_lib/terminal/input.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/sysop_keys.h"
#include "krv_lib/terminal/time_limit.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr double kWakeMargin = 0.001;

// The key name of a whole key from the caller: a cursor key's name, or the
// key itself. Any other escape sequence stays as it came, so no character
// class takes it for a letter.
std::string RemoteKeyName(const std::string& key) {
  if (key.size() != 3 || key[0] != '\x1b' || key[1] != '[') return key;
  switch (key[2]) {
    case 'A': return "ARROW_UP";
    case 'B': return "ARROW_DN";
    case 'C': return "ARROW_RT";
    case 'D': return "ARROW_LF";
    case 'H': return "HOME";
    case 'K': return "END";
    default: return key;
  }
}

// The key name for a local extended key's scan character; empty when the
// key has none.
std::string LocalKeyName(char scan) {
  switch (scan) {
    case 'H': return "ARROW_UP";
    case 'P': return "ARROW_DN";
    case 'M': return "ARROW_RT";
    case 'K': return "ARROW_LF";
    case 'G': return "HOME";
    case 'O': return "END";
    default: return {};
  }
}

bool IsExtendedKey(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool ClassAccepts(KeyClass keys, const std::string& key) {
  std::string_view accepted;
  switch (keys) {
    case KeyClass::kAlphanumeric: accepted = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ "; break;
    case KeyClass::kLetters: accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ "; break;
    case KeyClass::kDigits: accepted = "0123456789"; break;
    case KeyClass::kAny: return true;
  }
  return key.size() == 1 && accepted.find(Upper(key[0])) != std::string_view::npos;
}

std::int32_t NowSecond() { return static_cast<std::int32_t>(RoundHalfEven(DayClock())); }

// Seconds since the last key; the day clock restarts at midnight, and an
// idle spell is far shorter than a day, so a clearly negative difference
// means the clock wrapped in between. LastActivity is rounded to the second,
// so up to half a second below zero is "just now", not a wrap.
double SecondsSinceActivity() {
  double idle = DayClock() - visit.LastActivity;
  return idle < -1 ? idle + kSecondsPerDay : std::max(idle, 0.0);
}

[[noreturn]] void InactivityTimeOut() {
  PutText(1, 1, kClearScreen, kBlack, LineEnd::kNone);
  PutAt(1, 1, kWhite, kKeep, "No input in ");
  PutNext(kRed, kKeep, "5");
  PutNext(kWhite, kKeep, " minutes! ");
  ExitDoor(ExitReason::kNoInput);
}

// Nothing to read this turn: sleep in the OS until a key comes, the
// inactivity limit is reached, or the minutes left change (the only moment
// an unforced time check shows anything).
void WaitForNextTurn() {
  double until_timeout = kInactivitySeconds - SecondsSinceActivity() + kWakeMargin;
  double timeout = std::min(until_timeout, SecondsUntilNextMinuteChange());
  WaitForInput(std::max(timeout, kWakeMargin));
}

// The field being edited by one ReadInput call.
struct Field {
  int row;
  int& col;
  Colour fg, bg;
  int max_len;
  bool positioned_echo;
  std::string_view preset;  // a prompt before a key, a field's default text
  std::string text;
  bool untouched_default = false;
};

void PrepareField(Field& f) {
  if (!f.preset.empty() && f.row > 0) {
    f.text = f.preset;
    f.untouched_default = true;
    std::string shown = f.text;
    if (static_cast<int>(shown.size()) < f.max_len) shown.resize(f.max_len, ' ');
    PutText(f.row, f.col, kKeep, kKeep, LineEnd::kNone, shown);
    f.col += static_cast<int>(f.text.size());
    PutText(f.row, f.col, f.fg, f.bg, LineEnd::kNone);
    Screen().ShowCursor(true);
  } else if (!f.preset.empty()) {
    PutText(-1, -1, kKeep, kKeep, LineEnd::kNone, f.preset);
  } else if (f.max_len > 1) {
    PutText(f.row, f.col, f.fg, f.bg, LineEnd::kNone, std::string(f.max_len, ' '));
    PutText(f.row, f.col, f.fg, f.bg, LineEnd::kNone);
    if (f.row > 0) Screen().MoveCursor(f.row, f.col);
    Screen().ShowCursor(true);
  }
}

void EraseLast(Field& f) {
  f.untouched_default = false;
  if (f.text.empty()) return;
  f.text.pop_back();
  f.col -= 1;
  Screen().Print(kLocalBackspace);
  if (!visit.LocalMode) SendString(kRemoteBackspace);
}

void BlankDefault(Field& f) {
  f.col -= static_cast<int>(f.text.size());
  PutText(f.row, f.col, f.fg, f.bg, LineEnd::kNone, std::string(f.text.size(), ' '));
  // The blanks left the caller's cursor behind them; an unpositioned echo of
  // the first typed character must still land where the default began.
  if (!f.positioned_echo) PutText(f.row, f.col, f.fg, f.bg, LineEnd::kNone);
  f.text.clear();
  f.untouched_default = false;
}

void Append(Field& f, char key) {
  if (f.untouched_default) BlankDefault(f);
  if (static_cast<int>(f.text.size()) >= f.max_len) return;
  f.text.push_back(key);
  LocalScreen& screen = Screen();
  if (f.row > 0) screen.MoveCursor(f.row, f.col);
  screen.ShowCursor(true);
  screen.Print(std::string(1, key));
  if (!visit.LocalMode) {
    CheckCarrier();
    std::string echo = f.positioned_echo && f.row > 0 ? PositionSequence(f.row, f.col) : "";
    SendString(echo + key);
  }
  f.col += 1;
}

// Keys the sysop typed before this input began are dropped; only the
// sysop's function keys among them still act.
void DiscardTypedAhead() {
  for (std::string key = ReadLocalKey(); !key.empty(); key = ReadLocalKey())
    if (IsExtendedKey(key)) HandleSysopKey(Upper(key[1]));
}

}  // namespace

std::string ReadRemoteKey() {
  if (!DataWaiting()) return visit.InKey;
  // Only the last key of what has arrived counts, so a held-down key cannot
  // run ahead of the screen.
  std::string last;
  for (std::string key = ReadKey(); !key.empty(); key = ReadKey()) last = std::move(key);
  visit.InKey = RemoteKeyName(last);
  return visit.InKey;
}

std::string PollKeys() {
  visit.InKey = ReadLocalKey();
  if (!visit.LocalMode) ReadRemoteKey();
  return visit.InKey;
}

std::string NextRemoteKey() {
  if (!DataWaiting()) return visit.InKey;
  visit.InKey = RemoteKeyName(ReadKey());
  return visit.InKey;
}

void ReadInput(int row, int& col, Colour fg, Colour bg, int max_len, KeyClass keys, FieldEcho echo,
               std::string_view preset) {
  SetColor(fg, bg);
  Field field{row, col, fg, bg, max_len, echo == FieldEcho::kPositioned, preset, {}, false};
  PrepareField(field);
  visit.LastActivity = NowSecond();
  ClearReceiveBuffer();
  DiscardTypedAhead();

  for (;;) {
    if (SecondsSinceActivity() >= kInactivitySeconds) InactivityTimeOut();
    CheckCarrier();
    CheckTimeLimit(TimeCheck::kWhenMinutesChange);
    if (visit.WarningDue) {
      Colour fg_before = visit.CurrentFg;
      Colour bg_before = visit.CurrentBg;
      ShowTimeWarning();
      visit.CurrentFg = fg_before;
      visit.CurrentBg = bg_before;
      PutNext(visit.CurrentFg, visit.CurrentBg, "");
    }
    if (visit.ChatEnded) {
      visit.InKey = "END_CHAT";
      visit.ChatEnded = false;
      return;
    }

    visit.InKey = ReadLocalKey();
    if (IsExtendedKey(visit.InKey)) {
      char scan = Upper(visit.InKey[1]);
      bool chat_starts = scan == kF7 && BoardShown();
      HandleSysopKey(scan);
      std::string name = LocalKeyName(scan);
      if (!name.empty()) {
        visit.InKey = name;
        return;
      }
      // After a chat InKey holds what the chat left in it.
      if (!chat_starts) visit.InKey = std::string(1, scan);
    }
    if (!visit.LocalMode) visit.InKey = max_len > 1 ? NextRemoteKey() : ReadRemoteKey();

    const std::string key = visit.InKey;
    if (key.empty()) {
      // After a chat the next turn answers at once; otherwise nothing can
      // happen until a key, the time-out or the next minute change.
      if (!visit.ChatEnded) {
        CheckHangup();
        WaitForNextTurn();
      }
      continue;
    }
    visit.LastActivity = NowSecond();

    if (max_len > 1 && (key == "\b" || key == "\a")) {
      EraseLast(field);
      continue;
    }
    if (key == "\r" && max_len > 1) {
      visit.InKey = field.text;
      return;
    }
    if (!ClassAccepts(keys, key)) continue;
    if (max_len <= 1) return;
    // A field holds typed characters; a cursor key's name is not one.
    if (key.size() != 1) continue;
    Append(field, key[0]);
  }
}

void GetKey(KeyClass keys, std::string_view prompt) {
  int col = -1;
  ReadInput(-1, col, Colour::kKeep, Colour::kKeep, 1, keys, FieldEcho::kAtCursor, prompt);
}

}  // namespace krv
