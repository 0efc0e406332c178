/*
 * Drives the game's key loop, end-of-hand menu and extra-day dialogs through the GameTest fixture.
 * Each test queues caller or sysop keys, runs one or more GameStep values and checks the returned
 * next step, the Hand and vl::game state, and what the caller's screen shows. The steps share the
 * global Hand, vl::game and krv::visit state, so each case sets every value it depends on before
 * running. BoardWithHand puts a drawn board in place for the menu steps. PanelRow and At compare
 * the 27-column message panel that starts at column 5.
 */
#include <string>
#include <vector>

#include "support/game/game_fixture.h"
#include "support/platform/key_bursts.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/hand_loop.h"
#include "vexalorn/game/play.h"

namespace {

using vl::DealtDeck;
using vl::Direction;
using vl::GameStep;
using vl::Hand;

// A local extended key as the PC keyboard gives it: 0, then the scan character.
std::string LocalKey(char scan) { return std::string(1, '\0') + scan; }

// Adds board set-up and panel-row helpers to GameTest for the hand-loop and menu tests.
class HandLoopTest : public GameTest {
 protected:
  // A board with a hand on it, as the end-of-hand menu finds it.
  void BoardWithHand() {
    DealRanks({});
    vl::DrawBoardFrame();
    vl::ShowPlayerName();
    vl::DealBoard();
    vl::ShowCursor();
    // Marks the board as already drawn, as it is when a hand is in play; the chat test below shows
    // a menu step setting this again after it redraws.
    vl::game.BoardShown = true;
    // Takes what the drawing sent, so anything a later TakeSent returns comes from the step under
    // test.
    TakeSent();
  }

  // The panel message row from column 5, 27 columns wide.
  std::string PanelRow(int row) { return Shown(row, 5, 27); }
  // Builds an expected panel row with text starting at screen column col, so col must be at least
  // 5. For example, At(10, "2 Hands Remaining") gives 5 spaces, the 17 characters, then 5 spaces
  // of padding to reach 27. Text that runs past 27 columns is cut off.
  static std::string At(int col, const std::string& text) {
    std::string row = std::string(static_cast<std::size_t>(col - 5), ' ') + text;
    row.resize(27, ' ');
    return row;
  }
};

// The pile starts at position 29 with 23 cards in the stock. One draw turns up position 30 (rank
// 6) and leaves 22. Position 28 (rank 7) is then one rank up, so it is played: PileTop becomes 28
// and the score rises by 100. The keys after the play change none of the checked values, and "d"
// ends the loop.
TEST_F(HandLoopTest, KeyLoopCommands) {
  std::vector<int> ranks(52, 9);
  ranks[28 - 1] = 7;
  ranks[30 - 1] = 6;
  DealRanks(ranks);
  vl::game.ScoreTotal = 0;
  CallerTypes({"\x1b[D", "\x1b[A", "4", "6", "\r", "Q", "5", "x", "d"});
  EXPECT_EQ(vl::GameKeyLoop(), GameStep::EndOfHandMenu);
  EXPECT_TRUE(clock.Idle());
  EXPECT_EQ(Hand.PileTop, 28);
  EXPECT_EQ(Hand.StockLeft, 22);
  EXPECT_EQ(vl::game.ScoreTotal, 100);
  EXPECT_EQ(Hand.MoveDir, Direction::Right);
  EXPECT_EQ(Hand.CursorPos, 22) << "after the play the cursor went on rightwards, round to 22";
  EXPECT_FALSE(Hand.TreeCleared);
}

// Every case starts at 22. A single left from 22 wraps to 28 and a single right gives 23, so each
// multi-key burst counts as one key. In "\x1b[D6" the last whole key is "6", which moves right.
TEST_F(HandLoopTest, KeysArrivingTogetherAreWholeKeys) {
  // Of a burst only the last whole key counts, so a held-down key cannot
  // run ahead; a cursor key's final letter is never a command.
  const struct {
    std::string burst;
    int lands_on;
  } cases[] = {
      {"\x1b[D\x1b[D", 28},
      {"\x1b[C\x1b[C\x1b[C", 23},
      {"\x1b[1;5D", 28},
      {"\x1bOD\x1b[D", 28},
      {"\x1b[D6", 23},
  };
  DealRanks({});
  for (const auto& c : cases) {
    Hand.CursorPos = 22;
    CallerTypes({c.burst, "d"});
    EXPECT_EQ(vl::GameKeyLoop(), GameStep::EndOfHandMenu) << testing::PrintToString(c.burst);
    // If the final letter of an escape sequence were taken as a command and ended the hand, the
    // trailing "d" would be left unread and Idle would fail.
    EXPECT_TRUE(clock.Idle()) << testing::PrintToString(c.burst) << " ended the hand";
    EXPECT_EQ(Hand.CursorPos, c.lands_on) << testing::PrintToString(c.burst);
  }
}

// Random bursts of cursor-style tokens mixed with "4" and "6" must only move the cursor. Position
// 22 is still in the tree at the end, so no burst played a card, and only the final NUL-led "D"
// ends the hand.
TEST_F(HandLoopTest, RandomBurstsNeverPassForACommand) {
  BurstMaker bursts(7, MixedTokens("46"));
  DealRanks({});
  // The burst lengths cycle through 1 to 9, given by 1 + i % 9.
  for (int i = 0; i < 300; ++i) CallerTypes({RawBytes(bursts.Next(1 + i % 9))});
  CallerTypes({std::string("\0D", 2)});  // NUL first: the last burst may end in a fragment
  EXPECT_EQ(vl::GameKeyLoop(), GameStep::EndOfHandMenu);
  EXPECT_TRUE(clock.Idle()) << clock.typed() << " bursts in, the hand ended";
  EXPECT_TRUE(DealtDeck[22]->InTree);
}

// The display mode carries over from case to case. Starting in colour (1), "r" and "R" keep 1, "a"
// switches to 2 and "A" switches back to 1. Every key here returns to BoardStart in redraw mode
// with the board marked as not shown.
TEST_F(HandLoopTest, RedrawAndDisplayToggleLeaveTheLoopForTheBoardStart) {
  struct Case {
    std::string key;
    int display_after;
  };
  const Case cases[] = {{"r", 1}, {"R", 1}, {"a", 2}, {"A", 1}};
  krv::visit.DisplayMode = krv::DisplayMode::kColour;
  DealRanks({});
  for (const auto& c : cases) {
    vl::game.BoardShown = true;
    CallerTypes({c.key});
    EXPECT_EQ(vl::GameKeyLoop(), GameStep::BoardStart) << c.key;
    EXPECT_TRUE(Hand.RedrawMode);
    EXPECT_FALSE(vl::game.BoardShown);
    EXPECT_EQ(krv::visit.DisplayMode, static_cast<krv::DisplayMode>(c.display_after));
    // The card colour follows the mode: position 1 has colour number 4 in colour mode and 0 in
    // mono, and position 3 is black in both modes.
    EXPECT_EQ(krv::Number(DealtDeck[1]->Colour), c.display_after == 1 ? 4 : 0) << "position 1 is a heart";
    EXPECT_EQ(DealtDeck[3]->Colour, krv::Colour::kBlack);
  }
}

// After the help text or a chat has covered the board, the key loop goes straight to BoardStart.
// Rerunning BoardStart then redraws the same hand, with the same card at position 22 and no
// shuffle, and puts the cursor marker back at column 34 of row 19.
TEST_F(HandLoopTest, InstructionsAndSysopChatAreFollowedByARedrawOfTheSameHand) {
  WriteFile("VEXALORN.HPS", "~How to play\r\nPlay a card one rank up or down.\r\n");
  vl::SeedRandom(99.0);
  vl::RunSteps(GameStep::BoardStart, GameStep::KeyLoop);
  const std::string first_card = DealtDeck[22]->TopLine;
  struct Case {
    const char* name;
    std::vector<std::string> caller_keys, sysop_keys;
  };
  const Case cases[] = {
      {"instructions", {"h", "x"}, {}},
      {"chat", {}, {LocalKey('A'), "\x1b"}},  // F7 opens it, ESC closes it
  };
  for (const auto& c : cases) {
    CallerTypes(c.caller_keys);
    SysopTypes(c.sysop_keys);
    // The total is recorded so the check below can show that the step added no wait.
    const double waited = clock.total_waited();
    EXPECT_EQ(vl::RunStep(GameStep::KeyLoop), GameStep::BoardStart) << c.name;
    EXPECT_TRUE(clock.Idle());
    EXPECT_EQ(clock.total_waited(), waited) << c.name << ": the board must come back without waiting for a key";
    EXPECT_TRUE(Hand.RedrawMode);
    EXPECT_NE(Shown(19, 35, 5), first_card) << c.name << ": the board was replaced";
    vl::RunSteps(GameStep::BoardStart, GameStep::KeyLoop);
    EXPECT_EQ(TakeSent().find("Shuffling"), std::string::npos) << c.name;
    EXPECT_EQ(Shown(19, 35, 5), first_card) << c.name;
    EXPECT_EQ(DealtDeck[22]->TopLine, first_card);
    EXPECT_EQ(Shown(19, 34, 1), ">");
  }
}

// Hands remaining equals HandsAllowed minus HandNumber (3/1 gives 2, 3/3 gives 0, 12/2 gives 10).
// With none remaining, [P]lay is not offered and is ignored, and Q leads to the extra-day offer
// rather than GameOver. With the tree cleared, only [Q]uit is shown and C is ignored. Keys that
// are not offered, such as "x", are passed over.
TEST_F(HandLoopTest, EndOfHandMenuVariants) {
  struct Case {
    int allowed, number;
    bool cleared;
    std::vector<std::string> keys;
    GameStep next;
    std::string row13, row15, row16;
  };
  const std::string quit_continue = "[Q]uit Game  [C]ontinue";
  const std::string play = "[P]lay Another Hand";
  const Case cases[] = {
      {3, 1, false, {"x", "c"}, GameStep::KeyLoop, At(10, "2 Hands Remaining"), At(9, play), At(7, quit_continue)},
      {3, 1, false, {"q"}, GameStep::GameOver, At(10, "2 Hands Remaining"), At(9, play), At(7, quit_continue)},
      {5, 3, true, {"C", "Q"}, GameStep::GameOver, At(10, "2 Hands Remaining"), At(9, play), At(13, "[Q]uit Game")},
      {3, 3, false, {"P", "C"}, GameStep::KeyLoop, At(10, "0 Hands Remaining"), At(7, quit_continue), At(5, "")},
      {3, 3, false, {"Q"}, GameStep::ExtraDayOffer, At(10, "0 Hands Remaining"), At(7, quit_continue), At(5, "")},
      {12, 2, false, {"Q"}, GameStep::GameOver, At(10, "10 Hands Remaining"), At(9, play), At(7, quit_continue)},
  };
  for (const auto& c : cases) {
    BoardWithHand();
    vl::game.HandsAllowed = c.allowed;
    vl::game.HandNumber = c.number;
    Hand.TreeCleared = c.cleared;
    CallerTypes(c.keys);
    EXPECT_EQ(vl::RunStep(GameStep::EndOfHandMenu), c.next) << c.allowed << "/" << c.number;
    EXPECT_TRUE(clock.Idle());
    if (c.next == GameStep::KeyLoop) {
      // On continuing, row 16 shows the key loop's own command line again in place of the menu.
      EXPECT_EQ(PanelRow(16), At(6, "[R]edraw  [D]one  [H]elp ")) << "help is back";
      continue;
    }
    EXPECT_EQ(PanelRow(13), c.row13);
    EXPECT_EQ(PanelRow(14), At(5, ""));
    EXPECT_EQ(PanelRow(15), c.row15);
    EXPECT_EQ(PanelRow(16), c.row16);
    // Every case that leaves the menu without continuing ends with TreeCleared false, including
    // the case where the tree was cleared.
    EXPECT_FALSE(Hand.TreeCleared);
  }
}

// Playing another hand raises HandNumber by one and resets the hand: the cursor returns to
// position 22 at row 19, column 34, moving right, and the pile and stock return to 29 with 23
// left. The tree and pile areas are blanked, while the frame and the player's name stay on screen.
TEST_F(HandLoopTest, AnotherHandSavesCountsAndStartsFresh) {
  BoardWithHand();
  Hand.MoveDir = Direction::Left;
  Hand.CursorPos = 27;
  Hand.PileTop = 35;
  Hand.StockPos = 35;
  Hand.StockLeft = 17;
  Hand.TreeCleared = true;
  vl::game.HandsAllowed = 5;
  vl::game.HandNumber = 3;
  CallerTypes({"p"});
  EXPECT_EQ(vl::RunStep(GameStep::EndOfHandMenu), GameStep::HandStart);
  EXPECT_EQ(vl::game.HandNumber, 4);
  EXPECT_EQ(Hand.CursorPos, 22);
  EXPECT_EQ(Hand.CursorRow, 19);
  EXPECT_EQ(Hand.CursorCol, 34);
  EXPECT_EQ(Hand.MoveDir, Direction::Right);
  EXPECT_EQ(Hand.PileTop, 29);
  EXPECT_EQ(Hand.StockPos, 29);
  EXPECT_EQ(Hand.StockLeft, 23);
  EXPECT_FALSE(Hand.TreeCleared);
  EXPECT_FALSE(Hand.RedrawMode);
  EXPECT_EQ(Shown(19, 33, 48), std::string(48, ' ')) << "tree area cleared";
  EXPECT_EQ(Shown(18, 20, 5), "     ") << "old pile card blanked";
  EXPECT_EQ(PanelRow(14), At(5, ""));
  EXPECT_EQ(Shown(4, 12, 12), "ADA LOVELACE") << "frame and name stay";
}

TEST_F(HandLoopTest, ContinueReturnsToTheSameHand) {
  BoardWithHand();
  Hand.CursorPos = 25;
  Hand.CursorRow = 19;
  Hand.CursorCol = 52;
  Hand.PileTop = 31;
  Hand.StockPos = 31;
  Hand.StockLeft = 21;
  // A copy of the whole hand is taken so the values after the round trip can be compared with it.
  const vl::HandState before = Hand;
  // "D" ends the key loop, "C" continues from the menu, and "d" ends the loop again. The hand is
  // untouched and HandNumber stays at 1.
  CallerTypes({"D", "C", "d"});
  EXPECT_EQ(vl::RunStep(GameStep::KeyLoop), GameStep::EndOfHandMenu);
  EXPECT_EQ(vl::RunStep(GameStep::EndOfHandMenu), GameStep::KeyLoop);
  EXPECT_EQ(vl::RunStep(GameStep::KeyLoop), GameStep::EndOfHandMenu);
  EXPECT_EQ(Hand.CursorPos, before.CursorPos);
  EXPECT_EQ(Hand.PileTop, before.PileTop);
  EXPECT_EQ(Hand.StockLeft, before.StockLeft);
  EXPECT_EQ(vl::game.HandNumber, 1);
}

// HandsAllowed equals HandNumber (3), so quitting from the menu reaches the extra-day offer. The
// configured play-ahead day is 20.
class ExtraDayTest : public HandLoopTest {
 protected:
  void SetUp() override {
    HandLoopTest::SetUp();
    BoardWithHand();
    vl::game.HandsPerDay = 2;
    vl::game.HandsAllowed = 3;
    vl::game.HandNumber = 3;
    vl::game.DaysPlayed = 8;
    vl::game.MaxExtraDays = 2;
    vl::game.ExtraDaysPlayed = 0;
    vl::game.ConfiguredPlayAheadDay = 20;
    vl::game.PlayAheadDay = 20;
  }
  // Days 1..31 marked from a pattern of X and O.
  static std::string Marks(const std::string& first_days) {
    std::string marks = first_days;
    marks.resize(31, 'O');
    return marks;
  }
};

// Today is 12 and days 3 and 5 are open, so the offer is a make-up. While a make-up day is being
// chosen, PlayAheadDay is above every day of the month, and it is back at 20 once a day has been
// taken.
TEST_F(ExtraDayTest, MakeUpADayAfterRefusingImpossibleOnes) {
  vl::game.Today = 12;
  vl::game.DayMarks = Marks("XXOXOXXXXXXX");  // days 3 and 5 missed
  vl::game.MissedDays = 2;
  CallerTypes({"y"});
  ASSERT_EQ(vl::RunStep(GameStep::ExtraDayOffer), GameStep::ChooseExtraDay);
  EXPECT_EQ(vl::game.PlayAheadDay, 32);
  EXPECT_EQ(PanelRow(14), At(9, "Make-Up Missed Days?"));
  EXPECT_EQ(PanelRow(15), At(13, "[Y]es / [N]o"));
  TakeSent();

  // 15 is after today, 4 is already played; 5 is taken.
  CallerTypes({"1", "5", "\r", "4", "\r", "5", "\r"});
  ASSERT_EQ(vl::RunStep(GameStep::ChooseExtraDay), GameStep::HandStart);
  EXPECT_TRUE(clock.Idle());
  // Day 5 is now marked, so MissedDays drops from 2 to 1 and DaysPlayed rises from 8 to 9. The new
  // day starts at hand 1 of HandsPerDay (2).
  EXPECT_EQ(vl::game.DayMarks, Marks("XXOXXXXXXXXX"));
  EXPECT_EQ(vl::game.PlayAheadDay, 20);
  EXPECT_EQ(vl::game.MissedDays, 1);
  EXPECT_EQ(vl::game.PlayDay, 5);
  EXPECT_EQ(vl::game.HandNumber, 1);
  EXPECT_EQ(vl::game.HandsAllowed, 2);
  EXPECT_EQ(vl::game.DaysPlayed, 9);
  EXPECT_EQ(vl::game.ExtraDaysPlayed, 1);

  // The next hand start shows the chosen day's date, "1 of 2" for the hands, and 9 days played.
  ASSERT_EQ(vl::RunStep(GameStep::HandStart), GameStep::KeyLoop);
  EXPECT_EQ(Shown(5, 12, 14), "December 5th  ");
  EXPECT_EQ(Shown(6, 19, 7), "1  of 2");
  EXPECT_EQ(Shown(9, 23, 2), "9 ");
}

// With nothing missed and today at the play-ahead day, the offer is to play ahead. Any open day up
// to 31 is then accepted, and the chosen day is marked as played.
TEST_F(ExtraDayTest, PlayAheadAcceptsAnyOpenDayOfTheMonth) {
  vl::game.Today = 20;
  vl::game.DayMarks = Marks("XXXXXXXXXXXXXXXXXXXX");
  vl::game.MissedDays = 0;
  CallerTypes({"Y", "3", "1", "\r"});
  ASSERT_EQ(vl::RunStep(GameStep::ExtraDayOffer), GameStep::ChooseExtraDay);
  EXPECT_EQ(PanelRow(14), At(11, "Play Days Ahead?"));
  ASSERT_EQ(vl::RunStep(GameStep::ChooseExtraDay), GameStep::HandStart);
  EXPECT_EQ(vl::game.PlayDay, 31);
  EXPECT_EQ(vl::game.DayMarks[30], 'X');
}

// In the first three cases no key is queued and the step still returns GameOver, so no question is
// asked. In the third case nothing is missed and today (12) is before the play-ahead day (20).
TEST_F(ExtraDayTest, WhenNoExtraDayIsOffered) {
  struct Case {
    int today, missed, play_ahead, max_extra, extra_played;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {12, 2, 20, 0, 0, {}},     // extra days switched off
      {12, 2, 20, 1, 1, {}},     // the visit's one extra day is used
      {12, 0, 20, 2, 0, {}},     // nothing missed, too early to play ahead
      {20, 0, 20, 2, 0, {"N"}},  // offered, declined
  };
  for (const auto& c : cases) {
    vl::game.Today = c.today;
    vl::game.MissedDays = c.missed;
    vl::game.PlayAheadDay = c.play_ahead;
    vl::game.MaxExtraDays = c.max_extra;
    vl::game.ExtraDaysPlayed = c.extra_played;
    CallerTypes(c.keys);
    EXPECT_EQ(vl::RunStep(GameStep::ExtraDayOffer), GameStep::GameOver) << c.today << "/" << c.missed;
    EXPECT_TRUE(clock.Idle());
  }
}

// A day of 0, an empty answer, or "00" ends the game without marking a day or counting an extra
// day. The title depends on MissedDays: a make-up title when days are missed, a play-ahead title
// otherwise.
TEST_F(ExtraDayTest, NoDayNumberEndsTheGame) {
  struct Case {
    int missed;
    std::vector<std::string> keys;
    std::string title_row;
  };
  const Case cases[] = {
      {1, {"0", "\r"}, At(13, "Make-Up Day")},
      {1, {"\r"}, At(13, "Make-Up Day")},
      {0, {"0", "0", "\r"}, At(11, "Play Ahead Day")},
  };
  vl::game.Today = 25;
  vl::game.DayMarks = Marks("XXOXXXXXXXXXXXXXXXXXXXXXX");
  for (const auto& c : cases) {
    vl::game.MissedDays = c.missed;
    CallerTypes(c.keys);
    EXPECT_EQ(vl::RunStep(GameStep::ChooseExtraDay), GameStep::GameOver);
    EXPECT_TRUE(clock.Idle());
    EXPECT_EQ(PanelRow(14), c.title_row);
    EXPECT_EQ(Shown(15, 10, 17), "Enter Day Number:");
    EXPECT_EQ(vl::game.ExtraDaysPlayed, 0);
    EXPECT_EQ(vl::game.DayMarks[2], 'O');
  }
}

// The sysop's local cursor key reaches the day field first; it is not taken as an answer, and the
// caller's "3" is still read as the day.
TEST_F(ExtraDayTest, ASysopCursorKeyInTheDayFieldIsNoAnswer) {
  vl::game.Today = 12;
  vl::game.DayMarks = Marks("XXOXXXXXXXXX");
  vl::game.MissedDays = 1;
  // The offer sets which days the dialog accepts, so the test goes through it.
  CallerTypes({"Y"});
  ASSERT_EQ(vl::RunStep(GameStep::ExtraDayOffer), GameStep::ChooseExtraDay);
  SysopTypes({LocalKey('K')});
  CallerTypes({"3", "\r"});
  EXPECT_EQ(vl::RunStep(GameStep::ChooseExtraDay), GameStep::HandStart);
  EXPECT_EQ(vl::game.PlayDay, 3);
}

// After the sysop opens and closes a chat, each of the three steps returns itself with the frame
// and panel redrawn and BoardShown true. Running the same step again then asks its question and
// takes the answer. EndOfHandMenu reaches ExtraDayOffer here because no hands remain after the
// SetUp.
TEST_F(ExtraDayTest, AfterASysopChatEachMenuAsksAgainOnTheBoard) {
  struct Case {
    GameStep step;
    std::vector<std::string> answer;
    GameStep after_answer;
    int prompt_row;
    std::string prompt;
  };
  const Case cases[] = {
      {GameStep::EndOfHandMenu, {"Q"}, GameStep::ExtraDayOffer, 13, At(10, "0 Hands Remaining")},
      {GameStep::ExtraDayOffer, {"N"}, GameStep::GameOver, 14, At(9, "Make-Up Missed Days?")},
      {GameStep::ChooseExtraDay, {"0", "\r"}, GameStep::GameOver, 14, At(13, "Make-Up Day")},
  };
  vl::game.Today = 12;
  vl::game.DayMarks = Marks("XXOXXXXXXXXX");
  vl::game.MissedDays = 1;
  for (const auto& c : cases) {
    vl::game.BoardShown = true;
    SysopTypes({LocalKey('A')});  // F7: the sysop opens a chat ...
    SysopTypes({"\x1b"});         // ... and closes it again
    EXPECT_EQ(vl::RunStep(c.step), c.step);
    EXPECT_TRUE(vl::game.BoardShown);
    EXPECT_EQ(Shown(1, 4, 1), "\xdb") << "the frame is back";
    EXPECT_EQ(Shown(21, 12, 15), "Cards Remaining");
    CallerTypes(c.answer);
    EXPECT_EQ(vl::RunStep(c.step), c.after_answer);
    EXPECT_TRUE(clock.Idle());
    EXPECT_EQ(PanelRow(c.prompt_row), c.prompt);
  }
}

// Each cycle redraws, toggles the display, ends the hand, continues, ends it again and plays
// another hand, so HandNumber reaches 1 + 300. With 1000 hands allowed, the final "Q" leads to
// GameOver. The stack spread stays under 4096 bytes, so running the steps does not nest deeper
// with each hand.
TEST_F(HandLoopTest, ManyHandsAndRedrawsKeepTheStackFlat) {
  vl::game.HandsAllowed = 1000;
  vl::SeedRandom(777.0);
  vl::ResetHandState();
  const int cycles = 300;
  for (int i = 0; i < cycles; ++i) CallerTypes({"R", "a", "D", "C", "D", "P"});
  CallerTypes({"D", "Q"});
  vl::RunSteps(GameStep::BoardStart, GameStep::GameOver);
  EXPECT_TRUE(clock.Idle());
  EXPECT_EQ(vl::game.HandNumber, 1 + cycles);
  EXPECT_LT(stack_watch.Spread(), 4096u) << "the stack grew with the hands played";
}

TEST_F(HandLoopTest, AVisitEndsInTheGameOverScreen) {
  CallerTypes({"D", "Q", "N"});
  // The whole visit runs inside PlayGame until the process ends, and the exit is recorded as
  // normal.
  EXPECT_TRUE(Ends([] { vl::PlayGame(); }));
  EXPECT_TRUE(clock.Idle());
  EXPECT_EQ(krv::visit.ExitReason, krv::ExitReason::kNormal);
}

}  // namespace
