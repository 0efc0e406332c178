/*
 * Renders what the door sends the way a caller's ANSI-BBS terminal would, by running it through a
 * libvterm screen and reading the cells back. Feed turns each byte into UTF-8 before libvterm
 * parses it: controls and printable ASCII pass unchanged, NUL is dropped, and every other byte
 * becomes its CP437 glyph. Text, Dump, Foreground, Background and the cursor getters query that
 * screen. Each of them turns the 1-based positions tests use into libvterm's 0-based ones. The
 * VTerm owns the screen and is freed with it in the destructor.
 */
#include "support/platform/caller_screen.h"

#include <vterm.h>

#include "krv_lib/platform/cp437.h"

namespace {
// ANSI colour index (0-7 in SGR order) to PC colour number.
int AnsiToPc(int ansi) {
  // ANSI numbers red before blue and PC numbers blue before red, so ANSI 1 (red) maps to PC 4 and
  // ANSI 4 (blue) to PC 1; the mask keeps any index in the table.
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[ansi & 7];
}

// Default foreground is white (7), or 15 when bold; default background is black. An indexed colour
// 8-15 is a bright one: index 9 gives AnsiToPc(1) = 4, plus 8, which is 12. Any other colour (for
// example RGB) gives -1.
int PcFromVTermColor(VTermScreen* screen, VTermColor c, bool bold, bool fg) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c)) return 7 + (bold ? 8 : 0);
  if (VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int idx = c.indexed.idx;
    int pc = AnsiToPc(idx & 7) + (idx >= 8 ? 8 : 0);
    // Bold brightens only a foreground: index 3 bold gives 6 + 8 = 14, while a background is
    // called with bold false and stays 0-7.
    if (fg && bold && pc < 8) pc += 8;
    return pc;
  }
  return -1;
}
}  // namespace

CallerScreen::CallerScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  // UTF-8 mode matches what Feed produces, so CP437 glyphs arrive as the right Unicode characters.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

CallerScreen::~CallerScreen() { vterm_free(vt_); }

void CallerScreen::Feed(std::string_view door_bytes) {
  std::string utf8;
  utf8.reserve(door_bytes.size() * 2);
  for (unsigned char b : door_bytes) {
    // Only BEL, BS, LF, CR and ESC act as controls. Every other byte below 32, and DEL, falls to
    // the CP437 branch and shows as a glyph, so a tab is drawn rather than moving the cursor.
    if (b == 7 || b == 8 || b == 10 || b == 13 || b == 27 || (b >= 32 && b < 127)) {
      utf8.push_back(static_cast<char>(b));
    } else if (b == 0) {
      continue;  // terminals ignore NUL
    } else {
      utf8 += krv::Cp437ToUtf8(b);
    }
  }
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::string CallerScreen::Text(int row, int col, int count) const {
  std::string out;
  // The c <= cols_ bound stops at the last column, so a count reaching past the edge returns fewer
  // characters than asked.
  for (int c = col; c < col + count && c <= cols_; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
    char32_t ch = cell.chars[0];
    // A cell never written holds 0 and is read as a space, so blank areas compare equal to space
    // strings.
    if (ch == 0) ch = U' ';
    int b = krv::UnicodeToCp437(ch);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string CallerScreen::Dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    // Rows are always emitted, even empty ones, so the dump has exactly rows_ lines, each ending
    // in a newline.
    std::string line = Text(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

int CallerScreen::Foreground(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return PcFromVTermColor(screen_, cell.fg, cell.attrs.bold, true);
}

int CallerScreen::Background(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return PcFromVTermColor(screen_, cell.bg, false, false);
}

int CallerScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // libvterm counts from 0; tests count rows and columns from 1.
  return pos.row + 1;
}

int CallerScreen::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}
