#include "krv_lib/platform/local_screen.h"

#include <algorithm>

namespace krv {

LocalScreen::LocalScreen() { Reset(); }

void LocalScreen::Reset() {
  cells_.fill(Cell{});
  attr_ = 7;
  win_top_ = 1;
  win_bottom_ = kRows;
  row_ = col_ = 1;
  cursor_visible_ = true;
  bells_ = 0;
  ++version_;
}

void LocalScreen::Print(std::string_view bytes) {
  for (unsigned char c : bytes) {
    switch (c) {
      case 7:
        ++bells_;
        break;
      case 13:
        col_ = 1;
        break;
      case 10:
        if (row_ >= win_bottom_) ScrollWindowUp();
        else ++row_;
        break;
      case 28:
        if (col_ < kCols) ++col_;
        break;
      case 29:
        if (col_ > 1) --col_;
        break;
      case 30:
        if (row_ > win_top_) --row_;
        break;
      case 31:
        if (row_ < win_bottom_) ++row_;
        break;
      default:
        if (col_ > kCols) NewLine();
        cells_[(row_ - 1) * kCols + (col_ - 1)] = Cell{c, attr_};
        ++col_;
        break;
    }
  }
  // A glyph in column 80 leaves the wrap pending until the next glyph, so
  // filling the bottom row of the window to its end does not scroll it.
  ++version_;
}

void LocalScreen::NewLine() {
  col_ = 1;
  if (row_ >= win_bottom_) ScrollWindowUp();
  else ++row_;
  ++version_;
}

void LocalScreen::SetColours(Colour fg_colour, Colour bg_colour) {
  const int fg = Number(fg_colour);
  const int bg = Number(bg_colour);
  if (fg >= 0 && fg <= 15) attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | fg);
  if (bg >= 0 && bg <= 7) attr_ = static_cast<std::uint8_t>((attr_ & 0x0f) | (bg << 4));
}

void LocalScreen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, top, kRows);
  win_top_ = top;
  win_bottom_ = bottom;
  row_ = std::clamp(row_, win_top_, win_bottom_);
}

void LocalScreen::ClearWindow() {
  ScrollRect(win_top_, 1, win_bottom_, kCols, 0, attr_);
  row_ = win_top_;
  col_ = 1;
}

void LocalScreen::ClearAll() {
  ScrollRect(1, 1, kRows, kCols, 0, attr_);
  row_ = col_ = 1;
}

void LocalScreen::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  ++version_;
}

void LocalScreen::ScrollRect(int top, int left, int bottom, int right, int lines,
                             std::uint8_t attr) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  left = std::clamp(left, 1, kCols);
  right = std::clamp(right, 1, kCols);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines >= height || -lines >= height) lines = 0;
  auto cell = [&](int r, int c) -> Cell& { return cells_[(r - 1) * kCols + (c - 1)]; };
  if (lines > 0) {
    for (int r = top; r <= bottom - lines; ++r)
      for (int c = left; c <= right; ++c) cell(r, c) = cell(r + lines, c);
    for (int r = bottom - lines + 1; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) cell(r, c) = Cell{' ', attr};
  } else if (lines < 0) {
    int n = -lines;
    for (int r = bottom; r >= top + n; --r)
      for (int c = left; c <= right; ++c) cell(r, c) = cell(r - n, c);
    for (int r = top; r < top + n; ++r)
      for (int c = left; c <= right; ++c) cell(r, c) = Cell{' ', attr};
  } else {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) cell(r, c) = Cell{' ', attr};
  }
  ++version_;
}

void LocalScreen::Put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[(row - 1) * kCols + (col - 1)] = Cell{ch, attr};
  ++version_;
}

std::string LocalScreen::Text(int row, int col, int count) const {
  std::string out;
  for (int c = col; c < col + count && c <= kCols; ++c) out.push_back(static_cast<char>(At(row, c).ch));
  return out;
}

void LocalScreen::ScrollWindowUp() { ScrollRect(win_top_, 1, win_bottom_, kCols, 1, attr_); }

LocalScreen& Screen() {
  static LocalScreen screen;
  return screen;
}

}  // namespace krv
