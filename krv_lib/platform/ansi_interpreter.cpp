#include "krv_lib/platform/ansi_interpreter.h"

#include <algorithm>

namespace krv {
namespace {

constexpr unsigned char kEsc = 27;
constexpr int kCols = LocalScreen::kCols;
constexpr int kRows = LocalScreen::kRows;

// ANSI colour order (black red green yellow blue magenta cyan white) to the
// PC's (black blue green cyan red magenta brown grey).
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void AnsiInterpreter::Reset() {
  state_ = State::kText;
  fg_ = 7;
  bg_ = 0;
  bold_ = reverse_ = false;
  saved_row_ = saved_col_ = 1;
}

std::uint8_t AnsiInterpreter::Attribute() const {
  int fg = reverse_ ? bg_ : fg_;
  int bg = reverse_ ? fg_ : bg_;
  return static_cast<std::uint8_t>(bg << 4 | fg | (bold_ ? 8 : 0));
}

void AnsiInterpreter::Write(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    switch (state_) {
      case State::kText:
        TextByte(byte);
        break;
      case State::kEscape:
        if (byte == '[') {
          StartSequence();
        } else if (byte == kEsc) {
          // A second ESC starts afresh.
        } else if (byte >= 0x20 && byte <= 0x7e) {
          // Two-byte sequences: only the cursor save/restore pair means
          // anything here.
          state_ = State::kText;
          if (byte == '7') {
            saved_row_ = screen_.CursorRow();
            saved_col_ = screen_.CursorCol();
          } else if (byte == '8') {
            MoveTo(saved_row_, saved_col_);
          }
        } else {
          state_ = State::kText;
          TextByte(byte);
        }
        break;
      case State::kControl:
        SequenceByte(byte);
        break;
    }
  }
}

void AnsiInterpreter::TextByte(unsigned char byte) {
  switch (byte) {
    case kEsc:
      state_ = State::kEscape;
      break;
    case 7:
      screen_.Print("\a");
      break;
    case 8:
      if (screen_.CursorCol() > 1) screen_.MoveCursor(screen_.CursorRow(), screen_.CursorCol() - 1);
      break;
    case 9:
      screen_.MoveCursor(screen_.CursorRow(), std::min(kCols, (screen_.CursorCol() - 1) / 8 * 8 + 9));
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      screen_.MoveCursor(screen_.CursorRow(), 1);
      break;
    default:
      Glyph(byte);
      break;
  }
}

// The glyph goes at the cursor; at column 80 the cursor moves on to the next
// line at once, as on the PC (and on ANSI-BBS terminals, where writing the
// last cell of the bottom row scrolls).
void AnsiInterpreter::Glyph(unsigned char byte) {
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  screen_.Put(row, col, byte, Attribute());
  if (col < kCols) {
    screen_.MoveCursor(row, col + 1);
  } else {
    screen_.MoveCursor(row, 1);
    LineFeed();
  }
}

void AnsiInterpreter::LineFeed() {
  int row = screen_.CursorRow();
  if (row == screen_.WindowBottom()) {
    screen_.ScrollRect(screen_.WindowTop(), 1, row, kCols, 1, Attribute());
  } else if (row < kRows) {
    screen_.MoveCursor(row + 1, screen_.CursorCol());
  }
}

void AnsiInterpreter::StartSequence() {
  state_ = State::kControl;
  param_count_ = 0;
  current_param_ = -1;
  private_marker_ = false;
  unusable_ = false;
}

void AnsiInterpreter::SequenceByte(unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    if (current_param_ < 0) current_param_ = 0;
    current_param_ = std::min(kMaxParamValue, current_param_ * 10 + (byte - '0'));
  } else if (byte == ';') {
    if (param_count_ < kMaxParams) params_[param_count_++] = std::max(current_param_, 0);
    current_param_ = 0;
  } else if (byte >= 0x3c && byte <= 0x3f) {
    // "<=>?" mark a private sequence only as its first byte.
    if (param_count_ == 0 && current_param_ < 0 && !private_marker_) private_marker_ = true;
    else unusable_ = true;
  } else if (byte >= 0x20 && byte <= 0x2f) {
    unusable_ = true;  // intermediate bytes: no sequence of ours has them
  } else if (byte >= 0x40 && byte <= 0x7e) {
    if (current_param_ >= 0 && param_count_ < kMaxParams) params_[param_count_++] = current_param_;
    state_ = State::kText;
    if (!unusable_) RunSequence(byte);
  } else if (byte == kEsc) {
    state_ = State::kEscape;
  } else {
    // A byte that cannot belong to a sequence ends it unfinished and is
    // shown as ordinary output.
    state_ = State::kText;
    TextByte(byte);
  }
}

int AnsiInterpreter::Param(int index, int fallback) const {
  return index < param_count_ && params_[index] > 0 ? params_[index] : fallback;
}

void AnsiInterpreter::RunSequence(unsigned char final_byte) {
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  if (private_marker_) {
    // Only the cursor's visibility: ESC[?25h shows it, ESC[?25l hides it.
    if (Param(0, 0) == 25 && (final_byte == 'h' || final_byte == 'l')) screen_.ShowCursor(final_byte == 'h');
    return;
  }
  switch (final_byte) {
    case 'H':
    case 'f':
      MoveTo(Param(0, 1), Param(1, 1));
      break;
    case 'A':
      MoveTo(row - Param(0, 1), col);
      break;
    case 'B':
      MoveTo(row + Param(0, 1), col);
      break;
    case 'C':
      MoveTo(row, col + Param(0, 1));
      break;
    case 'D':
      MoveTo(row, col - Param(0, 1));
      break;
    case 's':
      saved_row_ = row;
      saved_col_ = col;
      break;
    case 'u':
      MoveTo(saved_row_, saved_col_);
      break;
    case 'J':
      EraseInDisplay(Param(0, 0));
      break;
    case 'K':
      EraseInLine(Param(0, 0));
      break;
    case 'm':
      SelectRendition();
      break;
    default:
      break;  // not ours (device reports, modes, ...): dropped
  }
}

void AnsiInterpreter::SelectRendition() {
  if (param_count_ == 0) params_[param_count_++] = 0;
  for (int i = 0; i < param_count_; ++i) {
    int p = params_[i];
    if (p == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      fg_ = kAnsiToPc[p - 30];
    } else if (p == 39) {
      fg_ = 7;
    } else if (p >= 40 && p <= 47) {
      bg_ = kAnsiToPc[p - 40];
    } else if (p == 49) {
      bg_ = 0;
    }
    // Blink (5) and everything else: the screen has no use for them.
  }
}

void AnsiInterpreter::EraseInDisplay(int mode) {
  int row = screen_.CursorRow();
  int top = screen_.WindowTop(), bottom = screen_.WindowBottom();
  std::uint8_t attr = Attribute();
  switch (mode) {
    case 0:
      EraseInLine(0);
      if (row < bottom) screen_.ScrollRect(std::max(row + 1, top), 1, bottom, kCols, 0, attr);
      break;
    case 1:
      if (row > top) screen_.ScrollRect(top, 1, std::min(row - 1, bottom), kCols, 0, attr);
      EraseInLine(1);
      break;
    case 2:
      // As the PC's driver did: the cursor goes home as well.
      screen_.ScrollRect(top, 1, bottom, kCols, 0, attr);
      screen_.MoveCursor(top, 1);
      break;
    default:
      break;
  }
}

void AnsiInterpreter::EraseInLine(int mode) {
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  std::uint8_t attr = Attribute();
  switch (mode) {
    case 0:
      screen_.ScrollRect(row, col, row, kCols, 0, attr);
      break;
    case 1:
      screen_.ScrollRect(row, 1, row, col, 0, attr);
      break;
    case 2:
      screen_.ScrollRect(row, 1, row, kCols, 0, attr);
      break;
    default:
      break;
  }
}

void AnsiInterpreter::MoveTo(int row, int col) {
  screen_.MoveCursor(std::clamp(row, screen_.WindowTop(), screen_.WindowBottom()), std::clamp(col, 1, kCols));
}

}  // namespace krv
