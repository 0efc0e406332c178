// The 80x25 screen model: printing, the text window, scrolling rectangles.
#include "krv_lib/platform/local_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using krv::LocalScreen;

TEST(LocalScreen, PrintHandlesItsControlBytes) {
  struct Case {
    std::string bytes;  // printed from row 5, column 10
    int row, col;
    std::string row5;  // columns 8-14 afterwards
  };
  // Each case starts with row 5 filled with '.' and the cursor at row 5, column 10. For "ab\x1d"
  // "c", 'a' lands at 10 and 'b' at 11; byte 29 moves back to 11, 'c' overwrites 'b', and the
  // cursor ends at 12. The literals are split because "\x1cb" would read as one hex escape.
  const std::vector<Case> cases = {
      {"ab", 5, 12, "..ab..."},
      {"ab\r", 5, 1, "..ab..."},
      {"ab\n", 6, 12, "..ab..."},  // LF keeps the column
      {"a\x1c" "b", 5, 13, "..a.b.."},  // 28: right
      {"ab\x1d" "c", 5, 12, "..ac..."},  // 29: left
      {"a\x1e", 4, 11, "..a...."},       // 30: up
      {"a\x1f", 6, 11, "..a...."},       // 31: down
      {"a\ab", 5, 12, "..ab..."},        // bell: no glyph
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    LocalScreen screen;
    for (int col = 1; col <= 80; ++col) screen.Put(5, col, '.', 7);
    screen.MoveCursor(5, 10);
    screen.Print(c.bytes);
    EXPECT_EQ(screen.CursorRow(), c.row);
    EXPECT_EQ(screen.CursorCol(), c.col);
    EXPECT_EQ(screen.Text(5, 8, 7), c.row5);
  }
}

// Two bells raise BellCount to 2 and leave cell (1,1) blank.
TEST(LocalScreen, BellIsCountedNotDrawn) {
  LocalScreen screen;
  screen.Print("\a\a");
  EXPECT_EQ(screen.BellCount(), 2);
  EXPECT_EQ(screen.Text(1, 1, 1), " ");
}

// The window is rows 1 to 23. Eighty glyphs from (23,1) fill the row and leave the cursor at
// column 80 with no scroll, since 'T' is still on row 1. Only the next glyph, 'y', scrolls the
// window up: the x row moves to 22 and 'y' starts row 23.
TEST(LocalScreen, FillingTheWindowsLastRowDoesNotScrollUntilTheNextGlyph) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  screen.Put(1, 1, 'T', 7);
  screen.MoveCursor(23, 1);
  screen.Print(std::string(80, 'x'));
  EXPECT_EQ(screen.Text(1, 1, 1), "T");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorCol(), 80);
  screen.Print("y");
  EXPECT_EQ(screen.Text(22, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(screen.Text(23, 1, 2), "y ");
  EXPECT_EQ(screen.Text(24, 1, 1), " ");  // below the window nothing moved
}

// A new line at the window's bottom row 10 scrolls only rows 3 to 10. B drops out, C moves to row
// 9, and row 10 comes in blank with attribute 0x1e, yellow on blue, with the background in the
// high nibble. The cursor goes to column 1.
TEST(LocalScreen, NewLineScrollsOnlyTheWindowInItsColours) {
  LocalScreen screen;
  screen.SetWindow(3, 10);
  screen.Put(2, 1, 'A', 7);
  screen.Put(3, 1, 'B', 7);
  screen.Put(10, 1, 'C', 7);
  screen.Put(11, 1, 'D', 7);
  screen.SetColours(krv::Colour::kYellow, krv::Colour::kBlue);
  screen.MoveCursor(10, 5);
  screen.NewLine();
  EXPECT_EQ(screen.Text(2, 1, 1), "A");
  EXPECT_EQ(screen.Text(3, 1, 1), " ");  // B scrolled out of the window
  EXPECT_EQ(screen.Text(9, 1, 1), "C");
  EXPECT_EQ(screen.At(10, 1), (LocalScreen::Cell{' ', 0x1e}));
  EXPECT_EQ(screen.Text(11, 1, 1), "D");
  EXPECT_EQ(screen.CursorRow(), 10);
  EXPECT_EQ(screen.CursorCol(), 1);
}

// The rectangle is rows 2 to 4 of column 2. Blanked cells take attribute 0x70 and are shown as
// '_'. Scrolling up by one gives rows 2 to 4 as '3', '4', '_', which is "134_5". A count of zero,
// or one at least the rectangle's height in either direction, blanks the whole rectangle.
TEST(LocalScreen, ScrollRectMovesOnlyTheRectangle) {
  struct Case {
    int lines;
    std::string column2;  // rows 1-5 of column 2 afterwards
  };
  const std::vector<Case> cases = {
      {1, "134_5"},   // up: the bottom row of the rectangle comes in blank
      {-1, "1_235"},  // down
      {0, "1___5"},   // blank
      {3, "1___5"},   // as many lines as the rectangle: blank
      {-9, "1___5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    LocalScreen screen;
    for (int r = 1; r <= 5; ++r)
      for (int col = 1; col <= 3; ++col) screen.Put(r, col, static_cast<std::uint8_t>('0' + r), 7);
    screen.ScrollRect(2, 2, 4, 2, c.lines, 0x70);
    std::string column2;
    for (int r = 1; r <= 5; ++r) column2 += screen.At(r, 2).attr == 0x70 ? '_' : static_cast<char>(screen.At(r, 2).ch);
    EXPECT_EQ(column2, c.column2);
    for (int r = 1; r <= 5; ++r) {
      EXPECT_EQ(screen.At(r, 1).ch, '0' + r);  // neighbours untouched
      EXPECT_EQ(screen.At(r, 3).ch, '0' + r);
    }
  }
}

// Light red (0xc) on cyan (3) gives 0x3c. Colour 20 is rejected for the foreground while magenta
// still sets the background, which gives 0x5c. In the next call green sets the low nibble but the
// background stays 5, and kKeep leaves both halves as they are.
TEST(LocalScreen, ColoursOutOfRangeAreIgnoredPartByPart) {
  LocalScreen screen;
  screen.SetColours(krv::Colour::kLightRed, krv::Colour::kCyan);
  EXPECT_EQ(screen.Attribute(), 0x3c);
  screen.SetColours(static_cast<krv::Colour>(20), krv::Colour::kMagenta);
  EXPECT_EQ(screen.Attribute(), 0x5c);
  screen.SetColours(krv::Colour::kGreen, krv::Colour::kLightBlue);
  EXPECT_EQ(screen.Attribute(), 0x52);
  screen.SetColours(krv::Colour::kKeep, krv::Colour::kKeep);
  EXPECT_EQ(screen.Attribute(), 0x52);
}

// ClearWindow blanks only the window rows, in the current attribute 0x47 (grey on red), and homes
// the cursor. Row 24 keeps its '#' until ClearAll also blanks the status rows.
TEST(LocalScreen, ClearWindowLeavesTheStatusRows) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  for (int r = 1; r <= 25; ++r) screen.Put(r, 1, '#', 7);
  screen.SetColours(krv::Colour::kGrey, krv::Colour::kRed);
  screen.MoveCursor(12, 40);
  screen.ClearWindow();
  EXPECT_EQ(screen.At(23, 1), (LocalScreen::Cell{' ', 0x47}));
  EXPECT_EQ(screen.Text(24, 1, 1), "#");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  screen.ClearAll();
  EXPECT_EQ(screen.Text(25, 1, 1), " ");
}

TEST(LocalScreen, EveryVisibleChangeMovesTheVersion) {
  LocalScreen screen;
  // All changes act on one screen in this order, so each is checked against the version left by
  // the one before it. The bell counts as a change too, though it draws nothing.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"Print", [&] { screen.Print("a"); }},
      {"Put", [&] { screen.Put(3, 3, 'x', 7); }},
      {"MoveCursor", [&] { screen.MoveCursor(4, 4); }},
      {"ShowCursor", [&] { screen.ShowCursor(false); }},
      {"ScrollRect", [&] { screen.ScrollRect(1, 1, 5, 5, 1, 7); }},
      {"NewLine", [&] { screen.NewLine(); }},
      {"bell", [&] { screen.Print("\a"); }},
  };
  for (const auto& [name, change] : changes) {
    std::uint64_t before = screen.Version();
    change();
    EXPECT_GT(screen.Version(), before) << name;
  }
}

}  // namespace
