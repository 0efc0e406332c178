// The title screen and main menu: the menu box bytes, the key choices, the
// quit confirmation and the refusal of a second visit.
#include "vexalorn/title_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/game/game_fixture.h"
#include "support/platform/text.h"
#include "support/platform/watching_monitor.h"
#include "vexalorn/game_state.h"

namespace {

// E starts each terminal escape sequence, and B is the box's block byte.
const std::string E = "\x1b[";
const std::string B = "\xDB";

// The 30-byte rule between the two block bytes of a box row, made of a two-byte pair repeated 15
// times.
std::string Rule() {
  std::string r;
  for (int i = 0; i < 15; ++i) r += "\xCD\xC4";
  return r;
}

// The two menu boxes exactly as the caller must receive them, one row a line.
std::string ColourBox() {
  const std::string r = Rule();
  std::vector<std::string> rows = {
      E + "9;23H" + E + "1;34m" + B + E + "0;34m" + r + E + "1m" + B,
      E + "10;23H" + B + E + "6C" + E + "33m" + "M A I N   M E N U" + E + "7C" + E + "34m" + B,
      E + "11;23H" + B + E + "0;34m" + r + E + "1m" + B,
      E + "12;23H" + B + "   " + E + "36m[" + E + "33m1" + E + "36m] Play VexaLorn          " + E + "34m" + B,
      E + "13;23H" + B + "   " + E + "36m[" + E + "33m2" + E + "36m] View Scores" + E + "12C" + E + "34m" + B,
      E + "14;23H" + B + "   " + E + "36m[" + E + "33m3" + E + "36m] View Instructions" + E + "6C" + E + "34m" + B,
      E + "15;23H" + B + "   " + E + "36m[" + E + "33m4" + E + "36m] Quit Before Playing    " + E + "34m" + B,
      E + "16;23H" + B + "   " + E + "36m[" + E + "33mA" + E + "36m] Toggle Color / Mono    " + E + "34m" + B,
      E + "17;23H" + B + E + "0;34m" + r + E + "1m" + B,
      E + "18;23H" + B + E + "8C" + E + "33m" + "Choose Option" + E + "9C" + E + "34m" + B,
      E + "19;23H" + B + E + "0;34m" + r + E + "1m" + B + E + "0m",
  };
  std::string all;
  for (const auto& row : rows) all += row + "\r\n";
  return all;
}

// The same box without colour changes, with every space written out and only the final reset kept.
std::string MonoBox() {
  const std::string r = Rule();
  std::vector<std::string> rows = {
      E + "9;23H" + B + r + B,
      E + "10;23H" + B + "      M A I N   M E N U       " + B,
      E + "11;23H" + B + r + B,
      E + "12;23H" + B + "   [1] Play VexaLorn          " + B,
      E + "13;23H" + B + "   [2] View Scores            " + B,
      E + "14;23H" + B + "   [3] View Instructions      " + B,
      E + "15;23H" + B + "   [4] Quit Before Playing    " + B,
      E + "16;23H" + B + "   [A] Toggle Color / Mono    " + B,
      E + "17;23H" + B + r + B,
      E + "18;23H" + B + "        Choose Option         " + B,
      E + "19;23H" + B + r + B + E + "0m",
  };
  std::string all;
  for (const auto& row : rows) all += row + "\r\n";
  return all;
}

// PlayAllowed lets the menu offer play. The exit hook ends the process, so Ends can tell a menu
// that ends the visit from one that returns.
class MainMenuTest : public FreshGameTest {
 protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    vl::game.PlayAllowed = true;
    krv::Hooks().ExitDoor = [](krv::ExitReason) { krv::EndProcess(); };
  }
};

// Mode 1 is colour and mode 2 is mono. Choosing "1" returns from the menu with HandNumber raised
// from 0 to 1, and the caller's screen keeps the logo and the full menu.
TEST_F(MainMenuTest, SendsEachBoxByteExactAndPlaysWithoutTouchingTheCaller) {
  struct Case {
    int mode;
    std::string box;
  };
  for (const Case& c : {Case{1, ColourBox()}, Case{2, MonoBox()}}) {
    SCOPED_TRACE(c.mode);
    krv::visit.DisplayMode = static_cast<krv::DisplayMode>(c.mode);
    vl::game.HandNumber = 0;
    CallerTypes({"1"});
    ASSERT_FALSE(Ends(vl::MainMenu));
    EXPECT_EQ(vl::game.HandNumber, 1);
    const std::string sent = TakeSent();
    EXPECT_NE(sent.find(c.box), std::string::npos);
    // The opening animation is the sysop's alone: the caller still sees the
    // logo and the whole menu.
    EXPECT_NE(caller_screen.Text(4, 28, 22), std::string(22, ' '));
    EXPECT_EQ(caller_screen.Text(12, 23, 32), B + "   [1] Play VexaLorn          " + B);
    EXPECT_EQ(caller_screen.Text(19, 23, 32), B + Rule() + B);
  }
}

// On rows 4 to 8, the logo lies only within columns 28 to 49, and its first character has
// foreground 15.
TEST_F(MainMenuTest, LogoStaysInItsAreaInBrightWhite) {
  CallerTypes({"1"});
  krv::visit.DisplayMode = krv::DisplayMode::kMono;
  ASSERT_FALSE(Ends(vl::MainMenu));
  TakeSent();
  for (int row = 4; row <= 8; ++row) {
    SCOPED_TRACE(row);
    const std::string line = caller_screen.Text(row, 1, 80);
    EXPECT_EQ(line.substr(0, 27), std::string(27, ' ')) << "left of column 28";
    EXPECT_EQ(line.substr(49), std::string(31, ' ')) << "right of column 49";
    const size_t first = line.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(caller_screen.Foreground(row, static_cast<int>(first) + 1), 15);
  }
}

TEST_F(MainMenuTest, PlayAnimatesOnlyTheLocalScreen) {
  WatchingMonitor sysop;
  CallerTypes({"1"});
  ASSERT_FALSE(Ends(vl::MainMenu));
  const auto& screen = krv::Screen();
  // Rows 4-11 went up seven lines (the box's row 11 is now on row 4), rows
  // 12-18 down and out; columns outside 20-59 and row 19 stay.
  EXPECT_EQ(screen.Text(4, 23, 32), B + Rule() + B);
  for (int row = 5; row <= 18; ++row)
    EXPECT_EQ(screen.Text(row, 20, 40), std::string(40, ' ')) << "row " << row;
  EXPECT_EQ(screen.Text(19, 23, 32), B + Rule() + B);
  EXPECT_GE(clock.total_waited(), 0.07 - 1e-9);
}

// With no one watching the local screen, play starts without any wait.
TEST_F(MainMenuTest, PlayWithNobodyWatchingTheLocalScreenStartsAtOnce) {
  CallerTypes({"1"});
  ASSERT_FALSE(Ends(vl::MainMenu));
  EXPECT_EQ(clock.total_waited(), 0.0);
}

TEST_F(MainMenuTest, LocalGameSendsNothingButTheSysopSeesTheColourBox) {
  MakeLocal();
  SysopTypes({"1"});
  ASSERT_FALSE(Ends(vl::MainMenu));
  EXPECT_EQ(TakeSent(), "");
  // Before the animation the box stood at rows 9-19; row 19 is untouched.
  const auto& screen = krv::Screen();
  EXPECT_EQ(screen.Text(19, 23, 32), B + Rule() + B);
  EXPECT_EQ(screen.At(19, 23).attr, 9);  // bright blue block
  EXPECT_EQ(screen.At(19, 24).attr, 1);  // blue rule
}

// Only the first box and redraws are counted: "x" draws nothing more, and each "a" or "A" redraws
// the box in the new mode. Refusing to quit ("4n") redraws the full colour box. Row 15 shows the
// quit item again at the end of every case.
TEST_F(MainMenuTest, KeysRedrawToggleOrWait) {
  struct Case {
    std::string keys;
    int colour_boxes, mono_boxes, final_mode;
  };
  const Case cases[] = {
      {"x1", 1, 0, 1},      // unknown key: no redraw
      {"a1", 1, 1, 2},      // lower-case toggle
      {"aA1", 2, 1, 1},     // and back
      {"4n1", 2, 0, 1},     // quit refused: the full menu comes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    krv::visit.DisplayMode = krv::DisplayMode::kColour;
    CallerTypes(Keystrokes(c.keys));
    ASSERT_FALSE(Ends(vl::MainMenu)) << "exit reason " << static_cast<int>(krv::visit.ExitReason) << "\n"
                                     << caller_screen.Dump();
    const std::string sent = TakeSent();
    EXPECT_EQ(Occurrences(sent, ColourBox()), c.colour_boxes);
    EXPECT_EQ(Occurrences(sent, MonoBox()), c.mono_boxes);
    EXPECT_EQ(krv::visit.DisplayMode, static_cast<krv::DisplayMode>(c.final_mode));
    EXPECT_EQ(caller_screen.Text(15, 23, 32).substr(1, 30), "   [4] Quit Before Playing    ");
  }
}

TEST_F(MainMenuTest, QuitConfirmedEndsTheVisitAsQuitBeforePlaying) {
  // Only "y" or "n" answers the question, so "x" and "7" are read and passed over.
  CallerTypes(Keystrokes("4x7y"));  // other keys leave the question waiting
  ASSERT_TRUE(Ends(vl::MainMenu));
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kQuitBeforePlaying);
  const std::string sent = TakeSent();
  const size_t question = sent.find("Do you really want to");
  ASSERT_NE(question, std::string::npos);
  EXPECT_NE(sent.find("quit before you play?", question), std::string::npos);
  EXPECT_NE(sent.find("Choose [Y]es or [N]o ", question), std::string::npos);
  // The confirmed quit clears the caller's screen before the visit ends.
  EXPECT_EQ(caller_screen.Dump().find_first_not_of(" \n"), std::string::npos) << "screen cleared";
}

TEST_F(MainMenuTest, ConfirmationBlanksTheItemRows) {
  CallerTypes(Keystrokes("4y"));
  // This hook replaces the SetUp hook before the menu runs. It reads the screen as it was sent up
  // to the last clear-screen, then still ends the process.
  krv::Hooks().ExitDoor = [this](krv::ExitReason) {
    // Look at the caller's screen as it stood before the answer cleared it.
    const std::string sent = TakeSent();
    CallerScreen before;
    before.Feed(sent.substr(0, sent.rfind(E + "2J")));
    EXPECT_EQ(before.Text(12, 23, 32), B + "    Do you really want to     " + B);
    EXPECT_EQ(before.Text(14, 23, 32), B + std::string(30, ' ') + B);
    EXPECT_EQ(before.Text(16, 23, 32), B + std::string(30, ' ') + B);
    krv::EndProcess();
  };
  ASSERT_TRUE(Ends(vl::MainMenu));
}

TEST_F(MainMenuTest, SecondVisitOfTheDayIsRefused) {
  struct Case {
    std::string sysop_key;  // already waiting when the farewell pause starts
    double waited;
  };
  // With no local key waiting, the farewell pause lasts 5 seconds; a key already waiting ends it
  // at once. The tolerance is 0.5 seconds.
  for (const Case& c : {Case{"", 5.0}, Case{" ", 0.0}}) {
    SCOPED_TRACE(c.waited);
    vl::game.PlayAllowed = false;
    const double before = clock.total_waited();
    krv::PushLocalKeys(c.sysop_key);
    ASSERT_TRUE(Ends(vl::MainMenu));
    EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kPlayedToday);
    EXPECT_NEAR(clock.total_waited() - before, c.waited, 0.5);
    const std::string sent = TakeSent();
    EXPECT_NE(sent.find("This game may only be played once a day."), std::string::npos);
    // The refusal is sent without ever drawing the menu box, whose first row would start with this
    // cursor move.
    EXPECT_EQ(sent.find(E + "9;23H"), std::string::npos) << "no menu box";
    CallerScreen refusal;
    refusal.Feed(sent.substr(0, sent.rfind(E + "2J")));
    EXPECT_EQ(refusal.Text(11, 20, 40), "This game may only be played once a day.");
    EXPECT_EQ(refusal.Text(14, 30, 20), "Exiting Vexa-Lorn...");
    EXPECT_EQ(refusal.Foreground(14, 38), 15);
    EXPECT_EQ(refusal.Foreground(14, 47), 12);
  }
}

TEST_F(MainMenuTest, VisitWhileTheCallerPlaysAtAnotherNodeIsRefused) {
  // The refusal shows the title logo with its own message, then ends the visit with its own exit
  // reason.
  ASSERT_TRUE(Ends(vl::RefuseVisitElsewhere));
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kPlayingElsewhere);
  const std::string sent = TakeSent();
  CallerScreen refusal;
  refusal.Feed(sent.substr(0, sent.rfind(E + "2J")));
  EXPECT_EQ(refusal.Text(4, 28, 1), "\xbb") << "the title logo";
  EXPECT_EQ(refusal.Text(11, 20, 40), "You are already playing on another node.");
  EXPECT_EQ(refusal.Text(14, 30, 20), "Exiting Vexa-Lorn...");
}

// "3" shows the help text, the space is read on the help screen, and "1" then plays. The colour
// box is sent again after the help text.
TEST_F(MainMenuTest, InstructionsReturnToARedrawnMenu) {
  WriteFile("VEXALORN.HPS", "~How to play\r\nClear the tree.\r\n");
  CallerTypes(Keystrokes("3 1"));
  ASSERT_FALSE(Ends(vl::MainMenu));
  const std::string sent = TakeSent();
  const size_t help = sent.find("Clear the tree.");
  ASSERT_NE(help, std::string::npos);
  EXPECT_NE(sent.find(ColourBox(), help), std::string::npos);
}

}  // namespace
