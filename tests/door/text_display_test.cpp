/*
 * Checks the door's text displays against the fixture's clock and screens: the opening screen from
 * VEXALORN.ANS or VEXALORN.ASC with its key pause and wipe, the S key that stops it between
 * pieces, the scroll and wipe of the sysop's window, and the paged instructions from VEXALORN.HPS.
 * clock.on_wait is called with the number of each wait, so a test can look at the screens at a
 * chosen pause. A WatchingMonitor in scope makes the wipe step with waits; without one the area is
 * blanked at once.
 */
#include "krv_lib/door/text_display.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>

#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/session_hooks.h"
#include "support/door/startup_fixture.h"
#include "support/platform/watching_monitor.h"

namespace {

// "ABC..." of `count` bytes, letters repeating.
std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// `shown` letters, then the end-of-file mark.
std::string ScreenFile(std::size_t shown) { return Letters(shown) + "\x1a"; }

class OpeningScreenTest : public DoorStartupTest {};

TEST_F(OpeningScreenTest, ShowsAllButTheLastByteThenPausesAndWipes) {
  WatchingMonitor sysop;  // the wipe is only for someone to see
  struct Case {
    std::string file, shown;
    int mode;
  };
  for (const Case& c : {Case{ScreenFile(46), Letters(46), 1}, Case{ScreenFile(10), Letters(10), 2},
                        Case{ScreenFile(999), Letters(999), 1},
                        // Nothing left once the clear-screen goes: still a screen.
                        Case{"\x1b[2J\x1a", "", 1}}) {
    SCOPED_TRACE(c.file.size());
    const std::string& shown = c.shown;
    // Mode 1 reads VEXALORN.ANS and mode 2 VEXALORN.ASC; the end-of-file mark is never sent, and
    // the last case shows that the file's clear-screen is dropped too.
    WriteFile(c.mode == 1 ? "VEXALORN.ANS" : "VEXALORN.ASC", c.file);
    bool shown_locally = false;
    // This call's first wait is numbered one past the count so far; at that moment the sysop's row
    // 1 must already start with the first ten letters shown. For the empty case substr gives "",
    // which every row starts with.
    int first_wait = clock.WaitCount() + 1;
    clock.on_wait = [&](int wait) {
      if (wait == first_wait) shown_locally = LocalRow(1).rfind(shown.substr(0, 10), 0) == 0;
    };
    double waited_before = clock.total_waited();
    krv::ShowOpeningScreen(static_cast<krv::DisplayMode>(c.mode));
    std::string sent = TakeSent();
    ASSERT_GE(sent.size(), shown.size());
    EXPECT_EQ(sent.substr(sent.size() - shown.size()), shown);
    EXPECT_EQ(sent.find('\x1a'), std::string::npos);
    EXPECT_TRUE(shown_locally);
    // Five seconds for a key, then twelve steps of the wipe.
    EXPECT_NEAR(clock.total_waited() - waited_before, 5.12, 0.001);
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(LocalRow(row), "") << row;
    clock.on_wait = nullptr;
  }
}

TEST_F(OpeningScreenTest, SStopsItBetweenPieces) {
  struct Case {
    std::size_t size;
    std::string shown_before_stop;  // 23 pieces of size / 23 characters
  };
  // c.size counts the end mark: 47 bytes make pieces of 47 / 23 = 2, so AB goes out before the
  // queued s is seen; 11 bytes make pieces of 0 and nothing is sent; 70 make pieces of 3.
  for (const Case& c : {Case{47, "AB"}, Case{11, ""}, Case{70, "ABC"}}) {
    SCOPED_TRACE(c.size);
    WriteFile("VEXALORN.ANS", ScreenFile(c.size - 1));
    TakeSent();
    caller().Feed("s");
    double waited_before = clock.total_waited();
    krv::ShowOpeningScreen(krv::DisplayMode::kColour);
    std::string sent = TakeSent();
    EXPECT_EQ(sent.substr(sent.size() - c.shown_before_stop.size()), c.shown_before_stop);
    // The letter after the first piece must never follow it, so the show stopped after one piece.
    EXPECT_EQ(sent.find(c.shown_before_stop + ScreenFile(c.size - 1)[c.shown_before_stop.size()]),
              std::string::npos);
    EXPECT_EQ(clock.total_waited(), waited_before);  // no pause, no wipe
  }
}

TEST_F(OpeningScreenTest, SysopsSStopsALocalShow) {
  // The same stop from the sysop's keyboard in a local visit: AB reaches the sysop's row 1,
  // nothing is sent and nothing waits.
  MakeLocal();
  WriteFile("VEXALORN.ANS", ScreenFile(46));
  krv::PushLocalKeys("S");
  krv::ShowOpeningScreen(krv::DisplayMode::kColour);
  EXPECT_EQ(LocalRow(1), "AB");
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(clock.total_waited(), 0.0);
}

TEST_F(OpeningScreenTest, OnlyTheFirstClearScreenIsRemoved) {
  WriteFile("VEXALORN.ANS", "\x1b[2JAB\x1b[2JCD\x1a");
  caller().Feed("S");  // stop before the pause
  std::string content = "AB\x1b[2JCD";
  // 8 bytes to show: pieces of 0, so "S" stops it before any of it is sent.
  krv::ShowOpeningScreen(krv::DisplayMode::kColour);
  EXPECT_EQ(TakeSent().find("AB"), std::string::npos);

  // With no key queued the second show sends all eight bytes, the later clear-screen included, and
  // the removed one never precedes AB.
  krv::ShowOpeningScreen(krv::DisplayMode::kColour);
  std::string sent = TakeSent();
  ASSERT_GE(sent.size(), content.size());
  EXPECT_EQ(sent.substr(sent.size() - content.size()), content);
  EXPECT_EQ(sent.find("\x1b[2JAB"), std::string::npos);
}

TEST_F(OpeningScreenTest, LongFileShowsItsFirst32768Bytes) {
  std::string file(40000, '.');
  // Index 32767 is the last byte of the first 32768 and must end what is sent; index 32768 must
  // never go out.
  file[32767] = '!';
  file[32768] = '#';
  WriteFile("VEXALORN.ANS", file);
  krv::ShowOpeningScreen(krv::DisplayMode::kColour);
  std::string sent = TakeSent();
  EXPECT_EQ(sent.back(), '!');
  EXPECT_EQ(sent.find('#'), std::string::npos);
  EXPECT_GE(sent.size(), 32768u);
}

TEST_F(OpeningScreenTest, NothingToShowMeansNoPause) {
  struct Case {
    int mode;
    std::string file;  // "-" for none
    bool clears;
  };
  // In mode 1 a missing file, an empty one or one holding only the end mark still sends something
  // but makes no pause; modes 0 and 3 send nothing at all.
  for (const Case& c : {Case{1, "-", true}, Case{1, "", true}, Case{1, "\x1a", true},
                        Case{0, "AB\x1a", false}, Case{3, "AB\x1a", false}}) {
    std::remove("VEXALORN.ANS");
    if (c.file != "-") WriteFile("VEXALORN.ANS", c.file);
    krv::ShowOpeningScreen(static_cast<krv::DisplayMode>(c.mode));
    EXPECT_EQ(TakeSent().empty(), !c.clears) << c.mode << " " << c.file.size();
    EXPECT_EQ(clock.total_waited(), 0.0);
  }
}

// ---- the sysop-only effects ----------------------------------------------------

TEST(ScrollLocalWindow, SignGivesTheDirectionAndTheCountIsTakenModulo256) {
  struct Case {
    int lines;
    std::string column;  // rows 1-3 of column 1 afterwards
  };
  // Positive counts scroll up and negative ones down; the size is taken modulo 256, and 0 or any
  // remainder of at least the three rows blanks the column: 257 acts like 1 and -257 like -1,
  // while 256, 255 and -128 blank it. Blank cells take the given attribute 0x1f.
  for (const Case& c : {Case{1, "bc "}, Case{2, "c  "}, Case{-1, " ab"}, Case{-2, "  a"},
                        Case{255, "   "}, Case{-255, "   "}, Case{257, "bc "}, Case{-257, " ab"},
                        Case{256, "   "}, Case{0, "   "}, Case{3, "   "}, Case{-128, "   "}}) {
    krv::Screen().Reset();
    for (int row = 1; row <= 3; ++row) krv::Screen().Put(row, 1, 'a' + row - 1, 7);
    // Cells just outside the rectangle, below it and to its right, must not move.
    krv::Screen().Put(4, 1, 'z', 7);
    krv::Screen().Put(1, 2, 'q', 7);
    krv::ScrollLocalWindow(1, 1, 3, 1, c.lines, 0x1f);
    std::string column;
    for (int row = 1; row <= 3; ++row) column.push_back(static_cast<char>(krv::Screen().At(row, 1).ch));
    EXPECT_EQ(column, c.column) << c.lines;
    EXPECT_EQ(krv::Screen().At(4, 1).ch, 'z');  // outside the rectangle
    EXPECT_EQ(krv::Screen().At(1, 2).ch, 'q');
    for (int row = 1; row <= 3; ++row)
      if (krv::Screen().At(row, 1).ch == ' ') {
        EXPECT_EQ(krv::Screen().At(row, 1).attr, 0x1f);
      }
  }
}

TEST_F(OpeningScreenTest, WipeMovesNeighbouringStripsApartAndBlanksTheTextArea) {
  WatchingMonitor sysop;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) krv::Screen().Put(row, col, 'X', 0x4e);
  // Wait 1 comes after the first step of the wipe; the checked cells place strips 1 to 5 over rows
  // 1 to 12 and strips 6 to 10 over rows 13 to 23, each moving opposite to the strip beside it.
  clock.on_wait = [](int wait) {
    if (wait != 1) return;
    auto at = [](int row, int col) { return krv::Screen().At(row, col).ch; };
    EXPECT_EQ(at(1, 1), ' ');    // strip 1 down: a blank row comes in on top
    EXPECT_EQ(at(12, 1), 'X');
    EXPECT_EQ(at(1, 17), 'X');   // strip 2 up: the blank row is at the bottom
    EXPECT_EQ(at(12, 17), ' ');
    EXPECT_EQ(at(13, 1), 'X');   // strip 6 up
    EXPECT_EQ(at(23, 1), ' ');
    EXPECT_EQ(at(13, 17), ' ');  // strip 7 down
    EXPECT_EQ(at(13, 80), 'X');  // strip 10 up
    EXPECT_EQ(at(23, 80), ' ');
  };
  krv::WipeLocalScreen();
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(LocalRow(row), "") << row;
  // Row 24 is left alone, and the blanked area returns to attribute 7.
  EXPECT_EQ(krv::Screen().Text(24), std::string(80, 'X'));
  EXPECT_EQ(krv::Screen().At(5, 5).attr, 7);
  // Twelve steps adding up to 0.12 seconds, and nothing is sent to the caller.
  EXPECT_NEAR(clock.total_waited(), 0.12, 1e-6);
  EXPECT_EQ(TakeSent(), "");
}

// No console and no monitor: the caller does not wait for what nobody sees.
TEST_F(OpeningScreenTest, WipeThatNobodyWatchesBlanksTheTextAreaAtOnce) {
  // Without a WatchingMonitor the same screen is blanked with no waits at all.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) krv::Screen().Put(row, col, 'X', 0x4e);
  krv::WipeLocalScreen();
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(LocalRow(row), "") << row;
  EXPECT_EQ(krv::Screen().Text(24), std::string(80, 'X'));
  EXPECT_EQ(krv::Screen().At(5, 5).attr, 7);
  EXPECT_EQ(clock.total_waited(), 0.0);
}

// ---- the instructions ------------------------------------------------------------

class InstructionsTest : public DoorStartupTest {
 protected:
  // From the checks, light blue frames the title, white colours its words and the key letters of
  // the prompt, yellow the text lines and light red the rest of the prompt.
  void Show() { krv::ShowInstructions(220, krv::Colour::kLightBlue, krv::Colour::kYellow, krv::Colour::kWhite, krv::Colour::kLightRed); }
  static std::string Numbered(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return text;
  }
};

TEST_F(InstructionsTest, FullPageAsksToContinueThenEndsOnAnEmptyPage) {
  // Eighteen lines fill rows 4 to 21 exactly, so the page asks Continue or Abort; c brings an
  // empty page with the main-menu prompt and x closes it, making two waits in all.
  WriteFile("VEXALORN.HPS", Numbered(18));
  board_shown = true;
  // Three sharing conflicts in a row before the show are back to 0 afterwards.
  ConflictsBefore(3);
  CallerTypes({"c", "x"});
  clock.on_wait = [&](int wait) {
    TakeSent();
    EXPECT_FALSE(krv::BoardShown());  // the instructions cover it
    if (wait == 1) {
      EXPECT_EQ(caller_screen.Text(1, 27, 26), "- Vexa-Lorn Instructions -");
      EXPECT_EQ(caller_screen.Foreground(1, 27), 9);
      EXPECT_EQ(caller_screen.Foreground(1, 29), 15);
      EXPECT_EQ(caller_screen.Foreground(1, 52), 9);
      EXPECT_EQ(caller_screen.Text(2, 20, 40), std::string(40, '\xcd'));
      EXPECT_EQ(caller_screen.Text(3), std::string(80, '\xdc'));
      EXPECT_EQ(caller_screen.Text(22), std::string(80, '\xdc'));
      EXPECT_EQ(caller_screen.Text(4, 1, 7), "Line 1 ");
      EXPECT_EQ(caller_screen.Text(21, 1, 8), "Line 18 ");
      EXPECT_EQ(caller_screen.Foreground(21, 1), 14);
      EXPECT_EQ(caller_screen.Text(23, 26, 28), "*** [C]ontinue   [A]bort ***");
      EXPECT_EQ(caller_screen.Foreground(23, 26), 12);
      EXPECT_EQ(caller_screen.Foreground(23, 30), 15);
      EXPECT_EQ(caller_screen.Foreground(23, 31), 12);
    } else if (wait == 2) {
      for (int row = 4; row <= 21; ++row) EXPECT_EQ(caller_screen.Text(row, 1, 10), std::string(10, ' '));
      EXPECT_EQ(caller_screen.Text(23, 26, 29), "*** Any Key For Main Menu ***");
    }
  };
  Show();
  TakeSent();
  EXPECT_EQ(clock.WaitCount(), 2);
  EXPECT_EQ(caller_screen.Text(23, 26, 29), std::string(29, ' '));
  EXPECT_EQ(krv::SharingConflictsInARow(), 0);
}

TEST_F(InstructionsTest, AbortLeavesAtOnce) {
  // Thirty lines overflow the page; a at the first prompt leaves after that one wait.
  WriteFile("VEXALORN.HPS", Numbered(30));
  ConflictsBefore(3);
  CallerTypes({"a", "x"});
  Show();
  TakeSent();
  EXPECT_EQ(clock.WaitCount(), 1);
  EXPECT_EQ(caller_screen.Text(23, 26, 28), "*** [C]ontinue   [A]bort ***");
  EXPECT_EQ(krv::SharingConflictsInARow(), 0);  // the file's own step counts from none
}

TEST_F(InstructionsTest, TildeLinesAreCentredAndTheColumnCarries) {
  // The column is 40 - length / 2, the whole rounded down: a line of odd
  // length starts half a column early, at the lower whole column.
  WriteFile("VEXALORN.HPS", "Plain\r\n~Rules\r\nnext\n~Longer heading\rafter\r\n~Scores\r\n~" +
                                std::string(90, 'w') + "\r\n");
  CallerTypes({"x"});
  Show();
  TakeSent();
  // Rules, 5 long, starts at 40 - 2 = 38, Longer heading at 40 - 7 = 33 and Scores at 37; the
  // plain line after a centred one starts one column before it (next at 37, after at 32). The
  // 90-character line shows from column 2, and CRLF, LF and CR each end a line.
  EXPECT_EQ(caller_screen.Text(4, 1, 6), "Plain ");
  EXPECT_EQ(caller_screen.Text(5, 36, 7), "  Rules");
  EXPECT_EQ(caller_screen.Text(6, 36, 6), " next ");
  EXPECT_EQ(caller_screen.Text(7, 31, 16), "  Longer heading");
  EXPECT_EQ(caller_screen.Text(8, 31, 7), " after ");
  EXPECT_EQ(caller_screen.Text(9, 35, 8), "  Scores");
  EXPECT_EQ(caller_screen.Text(10, 1, 3), " ww");
}

TEST_F(InstructionsTest, MissingFileIsToldTheCallerAndTheVisitGoesOn) {
  CallerTypes({"x"});
  // A missing file ends nothing: the caller reads an apology on row 4 and presses one key, no
  // error file is written, and a single system log line names the full path.
  ASSERT_FALSE(Ends([&] { Show(); }));
  TakeSent();
  EXPECT_NE(caller_screen.Text(4).find("Sorry, the instructions are not available."),
            std::string::npos);
  EXPECT_EQ(clock.WaitCount(), 1);
  EXPECT_FALSE(std::filesystem::exists("VEXALORN.ERR"));
  EXPECT_EQ(system_log, std::vector<std::string>{"A caller asked for the instructions, but " + dir +
                                                 "/VEXALORN.HPS is missing."});
}

}  // namespace
