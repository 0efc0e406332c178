// The raw console channel's interpreter: where bytes land and in what colour.
#include "krv_lib/platform/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using krv::AnsiInterpreter;
using krv::LocalScreen;

// kEsc begins every escape sequence, and Csi adds the "[" after it, so each test string names only
// the parameters and the final byte. For example, Csi("1;34m") is ESC [ 1 ; 3 4 m.
const std::string kEsc = "\x1b";
std::string Csi(const std::string& body) { return kEsc + "[" + body; }

class AnsiTest : public ::testing::Test {
 protected:
  void Write(const std::string& bytes) { ansi.Write(bytes); }
  // The attribute the next glyph gets.
  int NextGlyphAttr() {
    // The cursor position is read first because writing "x" moves the cursor on. The cell left
    // behind then holds the attribute the interpreter gives any glyph. Each call also draws an "x"
    // and shifts the cursor one column, which later checks in the same test must allow for.
    int row = screen.CursorRow(), col = screen.CursorCol();
    ansi.Write("x");
    return screen.At(row, col).attr;
  }

  // The screen is declared before the interpreter, and members are built in declaration order.
  // That order lets `ansi` bind to a screen that already exists.
  LocalScreen screen;
  AnsiInterpreter ansi{screen};
};

// ---- the main menu box, written raw --------------------------------------

const std::string kBlock = "\xdb";
// The two-byte pair is repeated 15 times, giving 30 bytes. That fills exactly the columns between
// the edge blocks, from 24 to 53.
std::string Rule() {
  std::string rule;
  for (int i = 0; i < 15; ++i) rule += "\xcd\xc4";
  return rule;
}

std::vector<std::string> ColourMenuRows() {
  // Each item row is built from the same prefix: a block and three spaces, a cyan "[", then yellow
  // for the key letter. Bold is still on from the row before, so the colours come out bright:
  // block 9, "[" 11, key 14.
  std::string item = kBlock + "   " + Csi("36m") + "[" + Csi("33m");
  return {
      Csi("9;23H") + Csi("1;34m") + kBlock + Csi("0;34m") + Rule() + Csi("1m") + kBlock,
      Csi("10;23H") + kBlock + Csi("6C") + Csi("33m") + "M A I N   M E N U" + Csi("7C") + Csi("34m") + kBlock,
      Csi("11;23H") + kBlock + Csi("0;34m") + Rule() + Csi("1m") + kBlock,
      Csi("12;23H") + item + "1" + Csi("36m") + "] Play VexaLorn          " + Csi("34m") + kBlock,
      Csi("13;23H") + item + "2" + Csi("36m") + "] View Scores" + Csi("12C") + Csi("34m") + kBlock,
      Csi("14;23H") + item + "3" + Csi("36m") + "] View Instructions" + Csi("6C") + Csi("34m") + kBlock,
      Csi("15;23H") + item + "4" + Csi("36m") + "] Quit Before Playing    " + Csi("34m") + kBlock,
      Csi("16;23H") + item + "A" + Csi("36m") + "] Toggle Color / Mono    " + Csi("34m") + kBlock,
      Csi("17;23H") + kBlock + Csi("0;34m") + Rule() + Csi("1m") + kBlock,
      Csi("18;23H") + kBlock + Csi("8C") + Csi("33m") + "Choose Option" + Csi("9C") + Csi("34m") + kBlock,
      Csi("19;23H") + kBlock + Csi("0;34m") + Rule() + Csi("1m") + kBlock + Csi("0m"),
  };
}

// Each inner string is 30 bytes, so each row is block + 30 + block, or 32 columns from 23 to 54.
// There are no colour sequences before the final reset, so every cell keeps the default attribute
// 7.
std::vector<std::string> MonoMenuRows() {
  std::vector<std::string> inner = {
      Rule(),
      "      M A I N   M E N U       ",
      Rule(),
      "   [1] Play VexaLorn          ",
      "   [2] View Scores            ",
      "   [3] View Instructions      ",
      "   [4] Quit Before Playing    ",
      "   [A] Toggle Color / Mono    ",
      Rule(),
      "        Choose Option         ",
      Rule(),
  };
  std::vector<std::string> rows;
  for (int i = 0; i < 11; ++i) rows.push_back(Csi(std::to_string(9 + i) + ";23H") + kBlock + inner[i] + kBlock);
  // The reset goes after the last block only, so it never lands inside the 32 bytes compared
  // later.
  rows.back() += Csi("0m");
  return rows;
}

TEST_F(AnsiTest, ColourMenuBoxLandsInPcColours) {
  // The box area is pre-filled with grey dots. Cells skipped by a cursor-forward move (for example
  // 6C on row 10) then stay visibly '.', which sets them apart from cells overwritten with spaces.
  screen.ClearAll();
  for (int r = 9; r <= 19; ++r)
    for (int c = 23; c <= 54; ++c) screen.Put(r, c, '.', 0x07);
  for (const std::string& row : ColourMenuRows()) Write(row);

  struct Segment {
    int row, col;
    std::string text;
    int attr;
  };
  // Attributes use the PC layout: background in the high nibble, foreground in the low nibble, and
  // bold adds 8. So 9 is bold blue (1 + 8), 14 is bold yellow (6 + 8), and 11 is bold cyan (3 +
  // 8). On row 13, "] View Scores" covers columns 29 to 41, and the 12C skip leaves 42 to 53 as
  // dots.
  const std::vector<Segment> segments = {
      {9, 23, kBlock, 9},   {9, 24, Rule(), 1},   {9, 54, kBlock, 9},
      {10, 23, kBlock, 9},  {10, 24, "......", 7},  // skipped by the cursor move
      {10, 30, "M A I N   M E N U", 14},            {10, 47, ".......", 7}, {10, 54, kBlock, 9},
      {11, 24, Rule(), 1},  {11, 54, kBlock, 9},
      {12, 23, kBlock + "   ", 9},                  {12, 27, "[", 11},      {12, 28, "1", 14},
      {12, 29, "] Play VexaLorn          ", 11},   {12, 54, kBlock, 9},
      {13, 29, "] View Scores", 11},               {13, 42, "............", 7}, {13, 54, kBlock, 9},
      {14, 28, "3", 14},    {14, 29, "] View Instructions", 11},            {14, 54, kBlock, 9},
      {15, 29, "] Quit Before Playing    ", 11},   {16, 28, "A", 14},
      {16, 29, "] Toggle Color / Mono    ", 11},   {17, 24, Rule(), 1},
      {18, 23, kBlock, 9},  {18, 32, "Choose Option", 14},                  {18, 54, kBlock, 9},
      {19, 24, Rule(), 1},  {19, 54, kBlock, 9},
  };
  for (const Segment& s : segments) {
    SCOPED_TRACE("row " + std::to_string(s.row) + " col " + std::to_string(s.col));
    EXPECT_EQ(screen.Text(s.row, s.col, static_cast<int>(s.text.size())), s.text);
    for (int i = 0; i < static_cast<int>(s.text.size()); ++i) EXPECT_EQ(screen.At(s.row, s.col + i).attr, s.attr);
  }
  // The last glyph written is the block at column 54, so the cursor rests at column 55 with no
  // wrap.
  EXPECT_EQ(screen.CursorRow(), 19);
  EXPECT_EQ(screen.CursorCol(), 55);
  EXPECT_EQ(ansi.Attribute(), 7);  // the last row resets the colours
}

TEST_F(AnsiTest, MonoMenuBoxIsPlainGreyText) {
  std::vector<std::string> rows = MonoMenuRows();
  for (const std::string& row : rows) Write(row);
  for (int r = 9; r <= 19; ++r) {
    SCOPED_TRACE(r);
    // The expected text starts just after the first 'H', which ends the cursor-position sequence.
    // It takes 32 bytes, so the reset appended to the last row is left out.
    std::string expected = rows[r - 9].substr(rows[r - 9].find('H') + 1, 32);
    EXPECT_EQ(screen.Text(r, 23, 32), expected);
    for (int c = 23; c <= 54; ++c) EXPECT_EQ(screen.At(r, c).attr, 7);
  }
}

// ---- colours -------------------------------------------------------------

TEST_F(AnsiTest, SelectGraphicRenditionMapsToPcAttributes) {
  struct Case {
    std::string sequence;
    int attr;
  };
  // Worked example: 1;33;44m is bold yellow (0x0e) on a blue background (1 in the high nibble),
  // giving 0x1e. Likewise, 41m then 37m is grey on red, giving 0x47.
  const std::vector<Case> cases = {
      {Csi("31m"), 0x04},                  // ANSI red is PC red (4)
      {Csi("34m"), 0x01},                  // ANSI blue is PC blue (1)
      {Csi("33m"), 0x06},                  // yellow without bold is brown
      {Csi("36m"), 0x03},                  // cyan
      {Csi("1m"), 0x0f},                   // bold brightens the foreground
      {Csi("1;31m"), 0x0c},
      {Csi("1m") + Csi("32m"), 0x0a},      // bold outlives a colour change
      {Csi("1m") + Csi("0;32m"), 0x02},    // ... but not a reset
      {Csi("1;33;44m"), 0x1e},
      {Csi("41m") + Csi("37m"), 0x47},     // background kept across a foreground
      {Csi("1;35m") + Csi("m"), 0x07},     // empty parameter list resets
      {Csi("1;35m") + Csi(";32m"), 0x02},  // empty first parameter is 0
      {Csi("5m"), 0x07},                   // blink has no effect
      {Csi("7m"), 0x70},                   // reverse video
      {Csi("1;34m") + Csi("22m"), 0x01},   // normal intensity
      {Csi("1;99;34m"), 0x09},             // unknown values skipped
      {Csi("46m") + Csi("49m"), 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence.substr(1));
    // Without this reset, bold or colours from the previous case would carry into the next one.
    ansi.Reset();
    Write(c.sequence);
    EXPECT_EQ(NextGlyphAttr(), c.attr);
  }
}

TEST_F(AnsiTest, ColoursAreTheInterpretersOwn) {
  // The screen's own colours are set to yellow on blue (0x1e). The test then checks that the
  // interpreter's green glyph does not change them.
  screen.SetColours(krv::Colour::kYellow, krv::Colour::kBlue);
  Write(Csi("32mg"));
  EXPECT_EQ(screen.At(1, 1).attr, 0x02);
  EXPECT_EQ(screen.Attribute(), 0x1e);  // the door's own colours stay
}

// ---- cursor --------------------------------------------------------------

TEST_F(AnsiTest, CursorSequencesMoveWithinTheTextWindow) {
  struct Case {
    std::string bytes;  // written after the cursor is put at row 5, column 10
    int row, col;
  };
  // A zero or missing count acts as 1, so 0A from row 5 goes to row 4. Tab from column 10 goes to
  // the next stop at 17, since stops fall every 8 columns after column 1. Absolute moves and
  // relative moves both clamp to the window's rows 1 to 23 and to columns 1 to 80.
  const std::vector<Case> cases = {
      {Csi("12;40H"), 12, 40},
      {Csi("12;40f"), 12, 40},
      {Csi("H"), 1, 1},
      {Csi(";7H"), 1, 7},
      {Csi("8H"), 8, 1},
      {Csi("0;0H"), 1, 1},
      {Csi("99;200H"), 23, 80},  // clamped to the window and the line
      {Csi("24;1H"), 23, 1},     // the status line is out of reach
      {Csi("3A"), 2, 10},
      {Csi("A"), 4, 10},
      {Csi("0A"), 4, 10},
      {Csi("9A"), 1, 10},
      {Csi("4B"), 9, 10},
      {Csi("40B"), 23, 10},
      {Csi("5C"), 5, 15},
      {Csi("C"), 5, 11},
      {Csi("99C"), 5, 80},
      {Csi("3D"), 5, 7},
      {Csi("30D"), 5, 1},
      {Csi("s") + Csi("20;70H") + Csi("u"), 5, 10},
      {kEsc + "7" + Csi("20;70H") + kEsc + "8", 5, 10},
      {"\r", 5, 1},
      {"\b", 5, 9},
      {"\t", 5, 17},
      {"abc", 5, 13},
      {"\x1c\x1d\x1e\x1f", 5, 14},  // glyphs here, not cursor moves
  };
  screen.SetWindow(1, 23);
  for (const Case& c : cases) {
    // The leading ESC byte is dropped from the trace text so the message stays printable.
    SCOPED_TRACE(c.bytes.substr(c.bytes[0] == 27 ? 1 : 0));
    // Every case starts from row 5, column 10, so the expected positions in the table are offsets
    // from there.
    screen.MoveCursor(5, 10);
    Write(c.bytes);
    EXPECT_EQ(screen.CursorRow(), c.row);
    EXPECT_EQ(screen.CursorCol(), c.col);
  }
}

TEST_F(AnsiTest, BackspaceAndTabStopAtTheEdges) {
  screen.MoveCursor(3, 1);
  Write("\b");
  EXPECT_EQ(screen.CursorCol(), 1);
  // From column 78, the next tab stop would be 81, which is past the line. The cursor stops at
  // column 80 instead.
  screen.MoveCursor(3, 78);
  Write("\t");
  EXPECT_EQ(screen.CursorCol(), 80);
}

TEST_F(AnsiTest, CursorVisibilitySequences) {
  Write(Csi("?25l"));
  EXPECT_FALSE(screen.CursorVisible());
  Write(Csi("?25h"));
  EXPECT_TRUE(screen.CursorVisible());
}

// ---- text, wrapping and scrolling -----------------------------------------

TEST_F(AnsiTest, EveryOtherByteIsAGlyph) {
  // Only the bytes the interpreter acts on (ESC, CR, LF, BS, TAB, BEL) are not drawn. The other
  // control bytes here, as well as DEL and high bytes, each fill one cell.
  std::string glyphs = "\x01\x03\x0e\x1a\x1c\x1f\x7f\xb0\xff";
  Write(glyphs);
  EXPECT_EQ(screen.Text(1, 1, static_cast<int>(glyphs.size())), glyphs);
}

TEST_F(AnsiTest, BellRingsWithoutMovingTheCursor) {
  Write("a\ab");
  EXPECT_EQ(screen.BellCount(), 1);
  EXPECT_EQ(screen.Text(1, 1, 2), "ab");
}

TEST_F(AnsiTest, TextWrapsAtColumnEighty) {
  screen.MoveCursor(4, 79);
  Write("xyz");
  // Writing column 80 moves the cursor to the next line at once. So "x" and "y" fill 79 and 80,
  // "z" lands at row 5, column 1, and the cursor ends at column 2.
  EXPECT_EQ(screen.Text(4, 79, 2), "xy");
  EXPECT_EQ(screen.Text(5, 1, 1), "z");
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 2);
}

TEST_F(AnsiTest, LineFeedScrollsOnlyTheTextWindow) {
  screen.SetWindow(1, 23);
  screen.Put(1, 1, 'T', 7);
  screen.Put(23, 1, 'B', 7);
  screen.Put(24, 1, 'S', 7);  // the sysop's status line
  screen.MoveCursor(23, 5);
  // The blue background (44m) is set before the line feed. This shows that the scrolled-in row is
  // blanked in the current attribute: blue background 1 and grey 7 give 0x17.
  Write(Csi("44m") + "\n");
  EXPECT_EQ(screen.Text(22, 1, 1), "B");
  EXPECT_EQ(screen.Text(23, 1, 1), " ");
  EXPECT_EQ(screen.At(23, 1).attr, 0x17);  // the new line in the current colours
  EXPECT_EQ(screen.Text(24, 1, 1), "S");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorCol(), 5);  // LF alone keeps the column
}

TEST_F(AnsiTest, WritingTheLastCellOfTheWindowScrollsIt) {
  screen.SetWindow(1, 23);
  // Because the wrap after column 80 is immediate, writing the window's last cell scrolls at once.
  // "Z" moves up to row 22 and the cursor sits at row 23, column 1.
  screen.MoveCursor(23, 80);
  Write("Z");
  EXPECT_EQ(screen.Text(22, 80, 1), "Z");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorCol(), 1);
}

// ---- erasing ---------------------------------------------------------------

TEST_F(AnsiTest, EraseSequencesClearInTheCurrentColours) {
  struct Case {
    std::string sequence;
    int first_row, first_col, last_row, last_col;  // the blanked span
    int cursor_row, cursor_col;
  };
  const std::vector<Case> cases = {
      {Csi("K"), 5, 10, 5, 80, 5, 10},
      {Csi("0K"), 5, 10, 5, 80, 5, 10},
      {Csi("1K"), 5, 1, 5, 10, 5, 10},
      {Csi("2K"), 5, 1, 5, 80, 5, 10},
      {Csi("J"), 5, 10, 23, 80, 5, 10},
      {Csi("1J"), 1, 1, 5, 10, 5, 10},
      {Csi("2J"), 1, 1, 23, 80, 1, 1},
  };
  screen.SetWindow(1, 23);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence.substr(1));
    // Rows 24 and 25 are filled too, even though they lie outside the window. This proves that J
    // and 2J stop at the window's last row, 23.
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) screen.Put(r, col, '#', 7);
    ansi.Reset();
    screen.MoveCursor(5, 10);
    // A green background (42m) makes blanked cells 0x27 (background 2, grey 7), which cannot be
    // confused with the untouched '#' cells at 7.
    Write(Csi("42m") + c.sequence);
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        // Columns never exceed 80, so row * 100 + col gives a single row-major position. For
        // example, row 5, column 10 is 510, which turns the span test into two comparisons.
        int pos = r * 100 + col;
        bool blank = pos >= c.first_row * 100 + c.first_col && pos <= c.last_row * 100 + c.last_col;
        // ASSERT stops the test at the first wrong cell, so a broken case does not report all 2000
        // cells.
        ASSERT_EQ(screen.At(r, col), (LocalScreen::Cell{static_cast<std::uint8_t>(blank ? ' ' : '#'),
                                                        static_cast<std::uint8_t>(blank ? 0x27 : 7)}))
            << "row " << r << " col " << col;
      }
    }
    EXPECT_EQ(screen.CursorRow(), c.cursor_row);
    EXPECT_EQ(screen.CursorCol(), c.cursor_col);
  }
}

// ---- malformed and split input ----------------------------------------------

TEST_F(AnsiTest, UnknownAndMalformedSequencesAreDropped) {
  struct Case {
    std::string bytes;
    std::string shown;  // row 1 from column 1
  };
  // A byte that cannot continue a sequence ends it. CR still moves to column 1, and a high byte
  // such as \xdb is still drawn.
  const std::vector<Case> cases = {
      {Csi("6n") + "a", "a"},               // device report: nothing to answer
      {Csi("=7h") + "a", "a"},              // private mode
      {Csi("1 q") + "a", "a"},              // intermediate byte
      {Csi("3;4r") + "a", "a"},             // scroll region: not ours
      {kEsc + "c" + "a", "a"},              // two-byte sequence
      {kEsc + kEsc + Csi("1ma"), "a"},      // a second ESC starts afresh
      {Csi("12") + "\r" + "a", "a"},        // CR cuts the sequence short and still acts
      {Csi("1;2") + "\xdb" + "a", "\xdb" "a"},
      {Csi("99999999999999999999A") + "a", "a"},  // huge numbers do not overflow
      {Csi("1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1H") + "a", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(1));
    screen.Reset();
    ansi.Reset();
    Write(c.bytes);
    // One extra column is read and must be a space. This proves that no stray glyph from the
    // dropped sequence was drawn after the expected text.
    EXPECT_EQ(screen.Text(1, 1, static_cast<int>(c.shown.size()) + 1), c.shown + " ");
  }
}

// A screen written the way an opening-screen file does it, byte by byte in
// one go or split anywhere, must end up the same.
TEST_F(AnsiTest, SplitWritesGiveTheSameScreen) {
  // The art mixes a clear, bold colours, save and restore, CR LF, cursor hiding, a 100-byte run
  // that wraps past column 80, and a cursor-up.
  std::string art = Csi("2J") + Csi("1;44;33m") + "\xc9\xcd\xcd\xbb" + Csi("0m") + "\r\n" +
                    Csi("5;30H") + Csi("1;36mWelcome") + Csi("s") + Csi("10;1H") + Csi("31m") +
                    "\xb0\xb1\xb2\xdb" + Csi("u") + "!" + Csi("K") + "\r\n\n" + Csi("?25l") +
                    std::string(100, '=') + Csi("1A") + "^" + Csi("0m");
  // The reference screen is drawn by a separate interpreter from a single Write call.
  LocalScreen whole_screen;
  AnsiInterpreter whole(whole_screen);
  whole.Write(art);
  // Every cut point from 1 to size - 1 is tried, including cuts in the middle of each escape
  // sequence. The interpreter must therefore carry partial-sequence state from one Write to the
  // next.
  for (std::size_t cut = 1; cut < art.size(); ++cut) {
    screen.Reset();
    ansi.Reset();
    Write(art.substr(0, cut));
    Write(art.substr(cut));
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(screen.At(r, c), whole_screen.At(r, c)) << "cut at " << cut << ", row " << r << " col " << c;
    ASSERT_EQ(screen.CursorRow(), whole_screen.CursorRow()) << "cut at " << cut;
    ASSERT_EQ(screen.CursorCol(), whole_screen.CursorCol()) << "cut at " << cut;
  }
  // And the result is the one intended.
  EXPECT_EQ(whole_screen.Text(1, 1, 4), "\xc9\xcd\xcd\xbb");
  EXPECT_EQ(whole_screen.At(1, 1).attr, 0x1e);
  EXPECT_EQ(whole_screen.Text(5, 30, 8), "Welcome!");
  // "Welcome" ends at column 36 in bold cyan (0x0b). The save then records (5,37). 31m keeps bold
  // on, giving bold red 0x0c. The restore brings back only the position, so "!" is drawn in the
  // newer colour.
  EXPECT_EQ(whole_screen.At(5, 36).attr, 0x0b);
  EXPECT_EQ(whole_screen.At(5, 37).attr, 0x0c);  // after the restore, in the newer colour
  EXPECT_EQ(whole_screen.Text(10, 1, 4), "\xb0\xb1\xb2\xdb");
  EXPECT_EQ(whole_screen.At(10, 1).attr, 0x0c);
  // After \r\n\n the cursor is at row 7, column 1. The 100 '=' fill row 7 and 20 columns of row 8,
  // leaving the cursor at (8,21). Then 1A moves it to (7,21), where "^" overwrites an '='.
  EXPECT_EQ(whole_screen.Text(7, 1, 20), std::string(20, '='));
  EXPECT_EQ(whole_screen.Text(7, 21, 1), "^");
  EXPECT_EQ(whole_screen.Text(8, 1, 21), std::string(20, '=') + " ");
  EXPECT_FALSE(whole_screen.CursorVisible());
}

}  // namespace
