// The sysop's screen: a model of an 80x25 PC colour text screen.
//
// Every local write of the door lands here; a console renderer (ncurses) or a
// sysop monitor draws it from the model. Rows and columns count from 1.
// Attributes are PC attribute bytes: background * 16 + foreground.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "krv_lib/platform/colour.h"

namespace krv {

class LocalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
  };

  LocalScreen();
  void Reset();  // blank screen, window 1-25... as at power-on

  // ---- text output as BASIC's PRINT does it ------------------------------
  // Writes bytes at the cursor in the current colours inside the text
  // window, wrapping at column 80 and scrolling the window at its bottom.
  // Control bytes: 7 rings the bell, 13 returns to column 1, 10 moves down a
  // line (scrolling), 28/29/30/31 move the cursor right/left/up/down. Every
  // other byte is a glyph (CP437).
  void Print(std::string_view bytes);
  void NewLine();  // column 1 of the next line, scrolling at the window bottom

  void SetColours(Colour fg, Colour bg);  // a background past kGrey, and kKeep, change nothing
  int Foreground() const { return attr_ & 0x0f; }
  int Background() const { return (attr_ >> 4) & 0x07; }
  std::uint8_t Attribute() const { return attr_; }
  void SetAttribute(std::uint8_t attr) { attr_ = attr; }

  // Text window: output and ClearWindow stay within rows top..bottom.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return win_top_; }
  int WindowBottom() const { return win_bottom_; }
  void ClearWindow();  // current colours; cursor to the window's top left
  void ClearAll();     // all 25 rows, current colours; cursor home

  void MoveCursor(int row, int col);  // clamped to the screen
  void ShowCursor(bool visible) { ++version_; cursor_visible_ = visible; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_ > kCols ? kCols : col_; }
  bool CursorVisible() const { return cursor_visible_; }

  // Scrolls the rectangle up by `lines` (>0), down by its magnitude (<0),
  // or blanks it (0); new rows are spaces in `attr`. The cursor stays.
  void ScrollRect(int top, int left, int bottom, int right, int lines, std::uint8_t attr);

  // Writes a cell directly (the ANSI interpreter and tests use this).
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr);
  const Cell& At(int row, int col) const { return cells_[(row - 1) * kCols + (col - 1)]; }
  // Row text (CP437 bytes), `count` cells from `col`.
  std::string Text(int row, int col = 1, int count = kCols) const;

  // Counts every change; renderers redraw when it moves.
  std::uint64_t Version() const { return version_; }
  int BellCount() const { return bells_; }

 private:
  void ScrollWindowUp();
  std::array<Cell, kRows * kCols> cells_;
  std::uint8_t attr_ = 7;
  int win_top_ = 1, win_bottom_ = kRows;
  int row_ = 1, col_ = 1;
  bool cursor_visible_ = true;
  std::uint64_t version_ = 0;
  int bells_ = 0;
};

// The one local screen of the process.
LocalScreen& Screen();

}  // namespace krv
