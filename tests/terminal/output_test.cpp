/*
 * Drives the terminal output calls through the door fixture and checks three things: the exact
 * bytes sent to the caller, the local screen model and the colours recorded in the visit. TakeSent
 * hands back the bytes sent so far and empties the buffer. A test that calls it before its checks
 * therefore drops the setup output, and caller_screen is read only after it. One table-driven test
 * covers the escape sequences across display modes and starting backgrounds. The other tests
 * inspect Screen() and caller_screen cell by cell.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_fixture.h"

namespace {

using krv::Screen;

// All setup and the local/caller plumbing come from DoorTest; nothing is added here.
class OutputTest : public DoorTest {};

// Packs a text-mode attribute with the background in the high nibble, for example Attr(14, 1) =
// 1*16 + 14 = 30 (0x1e). Callers pass 0–15 for each value so that each one fits its nibble.
std::uint8_t Attr(int fg, int bg) { return static_cast<std::uint8_t>(bg * 16 + fg); }

// One wire case: the visit state to set first, the output call to make, and the exact bytes that
// call must send.
struct WireCase {
  const char* name;
  // Cast straight into krv::DisplayMode, so 1 and 2 are raw enum values; the "mono:" cases all use
  // 2.
  int display_mode;
  // Also cast into krv::Colour. With 4 here, the cases that repeat the background expect the code
  // 41.
  int current_bg;
  // std::function lets every case be a capture-free lambda with its own arguments.
  std::function<void()> call;
  std::string wire;
};

TEST_F(OutputTest, BytesOnTheWire) {
  const WireCase cases[] = {
      {"nothing given, nothing to send", 1, 0, [] { krv::PutText(-1, -1, krv::Colour::kKeep, krv::Colour::kKeep, krv::LineEnd::kNone); }, ""},
      {"colours, then position, text and line end", 1, 0,
       [] { krv::PutText(5, 10, krv::Colour::kYellow, krv::Colour::kBlue, krv::LineEnd::kBoth, "Hi"); }, "\x1b[1;33m\x1b[44m\x1b[5;10HHi\r\n"},
      {"clear screen comes after its background", 1, 0, [] { krv::SetColor(krv::Colour::kClearScreen, krv::Colour::kBlack); },
       "\x1b[40m\x1b[2J"},
      {"clear screen keeps the background in force", 1, 4, [] { krv::SetColor(krv::Colour::kClearScreen, krv::Colour::kKeep); },
       "\x1b[41m\x1b[2J"},
      {"dim foreground repeats the background in force", 1, 4, [] { krv::SetColor(krv::Colour::kCyan, krv::Colour::kKeep); },
       "\x1b[0;36m\x1b[41m"},
      {"bright foreground leaves the background alone", 1, 4, [] { krv::SetColor(krv::Colour::kLightCyan, krv::Colour::kKeep); },
       "\x1b[1;36m"},
      {"dim foreground on black sends no background", 1, 0, [] { krv::PutNext(krv::Colour::kGrey, krv::Colour::kKeep, ""); },
       "\x1b[0;37m"},
      {"mono: light red becomes white", 2, 0, [] { krv::SetColor(krv::Colour::kLightRed, krv::Colour::kKeep); }, "\x1b[1;37m"},
      {"mono: red becomes grey", 2, 0, [] { krv::SetColor(krv::Colour::kRed, krv::Colour::kKeep); }, "\x1b[0;37m"},
      {"mono: red background becomes black", 2, 0, [] { krv::SetColor(krv::Colour::kKeep, krv::Colour::kRed); }, "\x1b[40m"},
      {"mono: dark grey stays", 2, 0, [] { krv::SetColor(krv::Colour::kDarkGrey, krv::Colour::kGrey); }, "\x1b[1;30m\x1b[47m"},
      {"out-of-range colours send nothing", 1, 0, [] { krv::SetColor(static_cast<krv::Colour>(20), krv::Colour::kLightBlue); }, ""},
      {"a lone bell is never sent", 1, 0, [] { krv::PutText(3, 3, krv::Colour::kKeep, krv::Colour::kKeep, krv::LineEnd::kNone, "\a"); },
       "\x1b[3;3H"},
      {"a bell inside a text is sent", 1, 0, [] { krv::PutNext(krv::Colour::kKeep, krv::Colour::kKeep, "a\ab"); }, "a\ab"},
      {"caller-only line", 1, 0, [] { krv::PutText(4, 7, krv::Colour::kKeep, krv::Colour::kKeep, krv::LineEnd::kCallerOnly, "X"); }, "\x1b[4;7HX\r\n"},
      {"line mode -1 has no line end", 1, 0, [] { krv::PutText(2, 1, krv::Colour::kKeep, krv::Colour::kKeep, krv::LineEnd::kNone, "Y"); },
       "\x1b[2;1HY"},
      {"clear to end of line", 1, 0, [] { krv::ClearLineFrom(12, 41); }, "\x1b[12;41H\x1b[K"},
      {"PutAt writes its text", 1, 0, [] { krv::PutAt(9, 2, krv::Colour::kKeep, krv::Colour::kKeep, "ok"); }, "\x1b[9;2Hok"},
  };
  // Cases run in one fixture with no reset in between, so each case sets DisplayMode and CurrentBg
  // itself. Any other visit state, such as CurrentFg, carries over from the case before.
  for (const WireCase& c : cases) {
    krv::visit.DisplayMode = static_cast<krv::DisplayMode>(c.display_mode);
    krv::visit.CurrentBg = static_cast<krv::Colour>(c.current_bg);
    c.call();
    // TakeSent also clears the buffer, so each comparison sees only the bytes of this case; the
    // name tags any failure.
    EXPECT_EQ(TakeSent(), c.wire) << c.name;
  }
}

// Colour 20 lies outside the palette, so SetColor must drop the whole call, including the valid
// background.
TEST_F(OutputTest, OutOfRangeColoursChangeNothing) {
  krv::visit.CurrentFg = krv::Colour::kCyan;
  krv::visit.CurrentBg = krv::Colour::kGreen;
  // The local attribute is set to match the visit, so any partial update would show up in the
  // check below. Attr(3, 2) is 2*16 + 3 = 35.
  Screen().SetColours(krv::Colour::kCyan, krv::Colour::kGreen);
  krv::SetColor(static_cast<krv::Colour>(20), krv::Colour::kLightBlue);
  EXPECT_EQ(krv::visit.CurrentFg, krv::Colour::kCyan);
  EXPECT_EQ(krv::visit.CurrentBg, krv::Colour::kGreen);
  EXPECT_EQ(Screen().Attribute(), Attr(3, 2));
}

TEST_F(OutputTest, LocalScreenGetsTheTextAtItsPositionAndEndsTheLine) {
  krv::PutText(5, 10, krv::Colour::kYellow, krv::Colour::kBlue, krv::LineEnd::kBoth, "Hi");
  EXPECT_EQ(Screen().Text(5, 10, 2), "Hi");
  EXPECT_EQ(Screen().At(5, 10).attr, Attr(14, 1));
  // LineEnd::kBoth moves the local cursor to column 1 of the next row: row 5 becomes row 6.
  EXPECT_EQ(Screen().CursorRow(), 6);
  EXPECT_EQ(Screen().CursorCol(), 1);
  EXPECT_FALSE(Screen().CursorVisible());
  EXPECT_EQ(krv::visit.CurrentFg, krv::Colour::kYellow);
  EXPECT_EQ(krv::visit.CurrentBg, krv::Colour::kBlue);
}

// Rows 1–25 are filled first, so the check can tell that only rows 1–23 are blanked; rows 24 and
// 25 keep their 'x'.
TEST_F(OutputTest, ClearScreenBlanksTheTextWindowOnlyInTheNewBackground) {
  for (int row = 1; row <= 25; ++row) Screen().Put(row, 1, 'x', 0x17);
  krv::SetColor(krv::Colour::kClearScreen, krv::Colour::kBlack);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(Screen().At(row, 1).ch, ' ') << row;
    // Blanked cells take grey on the new black background: Attr(7, 0) = 7.
    EXPECT_EQ(Screen().At(row, 1).attr, Attr(7, 0)) << row;
  }
  EXPECT_EQ(Screen().At(24, 1).ch, 'x');
  EXPECT_EQ(Screen().At(25, 1).ch, 'x');
}

// Mono mode maps the colours before they reach the local screen and the visit. Light red becomes
// white (15) and a red background becomes black, giving Attr(15, 0) = 15.
TEST_F(OutputTest, MonochromeMapsTheLocalColoursToo) {
  krv::visit.DisplayMode = krv::DisplayMode::kMono;
  krv::SetColor(krv::Colour::kLightRed, krv::Colour::kRed);
  EXPECT_EQ(Screen().Attribute(), Attr(15, 0));
  EXPECT_EQ(krv::visit.CurrentFg, krv::Colour::kWhite);
  EXPECT_EQ(krv::visit.CurrentBg, krv::Colour::kBlack);
}

// On a caller's line the bell is not rung locally; the count only rises once MakeLocal has
// switched the session to local.
TEST_F(OutputTest, BellRingsOnlyInALocalSession) {
  krv::PutNext(krv::Colour::kKeep, krv::Colour::kKeep, "\a");
  EXPECT_EQ(Screen().BellCount(), 0);

  MakeLocal();
  krv::PutNext(krv::Colour::kKeep, krv::Colour::kKeep, "\a");
  EXPECT_EQ(Screen().BellCount(), 1);
}

TEST_F(OutputTest, CallerOnlyLineLeavesTheLocalScreenAlone) {
  Screen().MoveCursor(2, 2);
  // Version changes on any write to the local screen, even one that leaves the text the same, so
  // an unchanged version means nothing was touched.
  auto version = Screen().Version();
  krv::PutText(4, 7, krv::Colour::kKeep, krv::Colour::kKeep, krv::LineEnd::kCallerOnly, "X");
  EXPECT_EQ(Screen().Text(4, 7, 1), " ");
  EXPECT_EQ(Screen().CursorRow(), 2);
  EXPECT_EQ(Screen().Version(), version);
}

TEST_F(OutputTest, ClearLineFromBlanksToTheLastColumnInTheCurrentColours) {
  // Row 12 is filled so that column 40 shows where the clearing starts.
  for (int col = 1; col <= 80; ++col) Screen().Put(12, col, 'x', 0x07);
  krv::SetColor(krv::Colour::kYellow, krv::Colour::kBlue);
  // Drops the bytes sent by SetColor; only the clearing matters here.
  TakeSent();
  krv::ClearLineFrom(12, 41);
  EXPECT_EQ(Screen().Text(12, 40, 1), "x");
  EXPECT_EQ(Screen().Text(12, 41, 40), std::string(40, ' '));
  // The cleared cells take the colours in force, yellow on blue: Attr(14, 1) = 0x1e.
  EXPECT_EQ(Screen().At(12, 80).attr, Attr(14, 1));
}

// Output, line clearing and screen clearing together must put no bytes on the wire in a local
// session.
TEST_F(OutputTest, LocalSessionSendsNothing) {
  MakeLocal();
  krv::PutText(5, 10, krv::Colour::kYellow, krv::Colour::kBlue, krv::LineEnd::kBoth, "Hi");
  krv::ClearLineFrom(3, 3);
  krv::SetColor(krv::Colour::kClearScreen, krv::Colour::kBlack);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OutputTest, CallerSeesTheSameLayout) {
  krv::PutText(3, 20, krv::Colour::kYellow, krv::Colour::kBlue, krv::LineEnd::kNone, "Score");
  // PutNext continues where "Score" ended, so "123" starts at column 20 + 5 = 25. It is in white
  // (15) on the blue background kept from the first call.
  krv::PutNext(krv::Colour::kWhite, krv::Colour::kKeep, "123");
  TakeSent();
  EXPECT_EQ(caller_screen.Text(3, 20, 8), "Score123");
  EXPECT_EQ(caller_screen.Foreground(3, 20), 14);
  EXPECT_EQ(caller_screen.Background(3, 20), 1);
  EXPECT_EQ(caller_screen.Foreground(3, 25), 15);
  EXPECT_EQ(caller_screen.Background(3, 25), 1);
  EXPECT_EQ(Screen().Text(3, 20, 8), "Score123");
}

}  // namespace
