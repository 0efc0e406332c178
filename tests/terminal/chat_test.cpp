#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/chat.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/terminal_fixture.h"
#include "support/platform/key_bursts.h"

namespace {

using krv::Screen;

const std::string kEsc = "\x1b";

class ChatTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    board_shown = true;
  }

  // Runs the chat to the sysop's ESC and renders what the caller got.
  void Chat() {
    SysopTypes({kEsc});
    krv::SplitScreenChat();
    TakeSent();
  }

  // The same cells on both screens.
  void ExpectBoth(int row, int col, const std::string& text) {
    EXPECT_EQ(caller_screen.Text(row, col, static_cast<int>(text.size())), text)
        << "caller, row " << row << " col " << col;
    EXPECT_EQ(Screen().Text(row, col, static_cast<int>(text.size())), text)
        << "local, row " << row << " col " << col;
  }
};

TEST_F(ChatTest, ScreenIsSplitInTwoHalves) {
  for (int row = 1; row <= 23; ++row) Screen().Put(row, 40, 'x', 0x07);
  Chat();
  const std::string bar(79, ' ');
  ExpectBoth(2, 1, bar);
  ExpectBoth(12, 1, std::string(24, ' ') + "Split Screen Chat Now Activated" + std::string(24, ' '));
  EXPECT_EQ(caller_screen.Text(22, 1, 79), bar);
  EXPECT_EQ(Screen().Text(22, 1, 79),
            std::string(26, ' ') + "Press ESC To End Chat Mode" + std::string(27, ' '));
  for (int row : {2, 12, 22}) {
    EXPECT_EQ(caller_screen.Background(row, 1), 7) << row;
    EXPECT_EQ(caller_screen.Foreground(row, 30), 0) << row;
    EXPECT_EQ(Screen().At(row, 79).attr, 0x70) << row;
  }
  EXPECT_EQ(Screen().At(5, 40).ch, ' ');
  EXPECT_TRUE(krv::BoardShown());
}

TEST_F(ChatTest, BytesTheCallerGets) {
  // Colours go out only for the frame and the chat colour at the start;
  // each character travels behind its position alone.
  CallerTypes({"h"});
  SysopTypes({"y"});
  SysopTypes({kEsc});
  krv::SplitScreenChat();
  const std::string bar(79, ' ');
  const std::string frame = "\x1b[0;30m\x1b[47m";
  EXPECT_EQ(caller().TakeSent(),
            "\x1b[40m\x1b[2J" + frame + "\x1b[2;1H" + bar + frame + "\x1b[12;1H" +
                std::string(24, ' ') + "Split Screen Chat Now Activated" + std::string(24, ' ') +
                frame + "\x1b[22;1H" + bar + "\x1b[1;36m\x1b[44m\x1b[3;2H" + "\x1b[3;2Hh" +
                "\x1b[13;2Hy");
}

TEST_F(ChatTest, BothSidesTypeIntoTheirOwnHalf) {
  CallerTypes(Keystrokes("hi"));
  SysopTypes(Keystrokes("yo"));
  Chat();
  ExpectBoth(3, 1, " hi ");
  ExpectBoth(13, 1, " yo ");
  EXPECT_EQ(caller_screen.Foreground(3, 2), 11);
  EXPECT_EQ(caller_screen.Background(3, 2), 1);  // the chat colour sent at the start
  EXPECT_EQ(Screen().At(3, 2).attr, 0x0b);
  EXPECT_EQ(Screen().At(13, 2).attr, 0x0e);
}

TEST_F(ChatTest, LongLineWrapsToColumnTwoOfTheNextRow) {
  CallerTypes(Keystrokes(std::string(75, 'a') + "b"));
  SysopTypes(Keystrokes(std::string(75, 'c') + "d"));
  Chat();
  ExpectBoth(3, 76, "a");
  ExpectBoth(3, 77, " ");
  ExpectBoth(4, 1, " b ");
  ExpectBoth(14, 1, " d ");
}

TEST_F(ChatTest, EnterOnTheLastRowClearsTheHalf) {
  CallerTypes(Keystrokes("top"));
  for (int i = 0; i < 8; ++i) CallerTypes({"\r"});  // down to row 11
  CallerTypes(Keystrokes("last"));
  CallerTypes({"\r"});
  CallerTypes({"n"});
  SysopTypes(Keystrokes("keep"));
  Chat();
  ExpectBoth(3, 1, " n   ");
  ExpectBoth(11, 1, std::string(79, ' '));
  ExpectBoth(13, 1, " keep");
  EXPECT_EQ(caller_screen.Background(3, 5), 0);  // cleared in black
}

TEST_F(ChatTest, BackspaceErasesWithinEachHalf) {
  CallerTypes({"\b"});  // at the very start: nothing
  SysopTypes({"\b"});
  CallerTypes(Keystrokes("ab"));
  CallerTypes({"\b"});
  CallerTypes({"\a"});  // the bell erases too
  CallerTypes({"c"});
  SysopTypes(Keystrokes("xy"));
  SysopTypes({"\b"});
  Chat();
  ExpectBoth(3, 1, " c ");
  ExpectBoth(13, 1, " x ");
}

TEST_F(ChatTest, BackspaceAtColumnTwoGoesUpARow) {
  CallerTypes(Keystrokes("ab"));
  CallerTypes({"\r"});   // row 4: the Enter's space at column 1
  CallerTypes({"\b"});   // erases column 1 of row 4, position row 3 column 77
  CallerTypes({"z"});    // column 77 wraps: row 4 column 2
  Chat();
  ExpectBoth(3, 1, " ab ");
  ExpectBoth(4, 1, " z ");
}

TEST_F(ChatTest, NothingStartsAtTheCallersEscapeOrTheSysopsExtendedKeys) {
  CallerTypes({kEsc});
  WhileWaiting([this] { clock.Advance(1); });  // a lone ESC, not a sequence's start
  SysopTypes({std::string("\0;", 2)});
  SysopTypes({std::string("\0H", 2)});
  CallerTypes({"k"});
  Chat();
  ExpectBoth(3, 1, " k ");
  ExpectBoth(13, 1, "   ");
  EXPECT_EQ(krv::visit.SessionEnd, krv::visit.SessionStart + 3600);  // F1 did not act
}

TEST_F(ChatTest, CallersCursorKeyIsWrittenAsItsName) {
  CallerTypes({"\x1b[A"});
  CallerTypes({"!"});
  Chat();
  ExpectBoth(3, 2, "A!ROW_UP");
}

TEST_F(ChatTest, EveryKeyOfABurstIsWrittenInOrder) {
  CallerTypes({"hello"});
  CallerTypes({"\x1b[D!\x1b["});  // a cursor key and a fragment are no letters
  CallerTypes({"\r"});
  Chat();
  ExpectBoth(3, 1, " helloA!ROW_LF");
  ExpectBoth(4, 1, "  ");
}

TEST_F(ChatTest, RandomBurstsShowWhatWasTyped) {
  BurstMaker bursts(5, MixedTokens("hey 42~"));
  for (int round = 0; round < 40; ++round) {
    // What the caller's half row shows: each key written where the last
    // one left off (a key name whole, though it moves on by one), erase
    // steps back, anything else is not written.
    std::string row(79, ' ');
    int col = 2;
    for (int w = 0; w < 3; ++w) {
      std::vector<KeyToken> burst = bursts.Next(8);
      for (const KeyToken& t : burst) {
        const std::string& key = t.in_key;
        if (key == "\b" && col > 2) row[static_cast<std::size_t>(--col - 1)] = ' ';
        if (key != "\b" && key >= " " && key <= "~") {
          row.replace(static_cast<std::size_t>(col++ - 1), key.size(), key);
        }
      }
      CallerTypes({RawBytes(burst)});
    }
    CallerTypes({std::string(1, '\0')});  // the last burst may end in a fragment
    Chat();
    ExpectBoth(3, 1, row);
    ASSERT_FALSE(HasFailure()) << "round " << round;
    ASSERT_TRUE(clock.Idle());
  }
}

TEST_F(ChatTest, ACallerWhoNeverStopsSendingStillMeetsTheTimeLimit) {
  std::vector<int> exit_reasons;
  krv::Hooks().ExitDoor = [&](krv::ExitReason reason) { exit_reasons.push_back(static_cast<int>(reason)); };
  StartSession(1);
  UseCaller(std::make_unique<FloodingLine>(clock, "flood\x1b[A", 600));
  const double end = krv::visit.SessionEnd;
  EXPECT_TRUE(Ends([] { krv::SplitScreenChat(); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{9});
  EXPECT_NEAR(krv::DayClock(), end, 1.0);
}

TEST_F(ChatTest, F7DuringAnInputEndsItWithEndChat) {
  SysopTypes({std::string("\0A", 2)});
  CallerTypes(Keystrokes("hey"));
  WhileWaiting([this] { clock.Advance(30); });
  SysopTypes({kEsc});
  CallerTypes({"q"});
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "END_CHAT");
  EXPECT_EQ(clock.Pending(), 1u) << "the board must come back without waiting for a key";
  EXPECT_FALSE(krv::visit.ChatEnded);
  EXPECT_TRUE(krv::BoardShown());
  EXPECT_EQ(krv::visit.LastActivity, static_cast<std::int32_t>(krv::DayClock()));
  TakeSent();
  EXPECT_EQ(caller_screen.Text(3, 2, 3), "hey");
}

TEST_F(ChatTest, KeyLeftByTheChatComesFirstThenEndChat) {
  SysopTypes({std::string("\0A", 2)});
  WhileWaiting([this] {
    caller().Feed("q");
    krv::PushLocalKeys(kEsc);
  });
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "q");
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "END_CHAT");
}

TEST_F(ChatTest, LocalChatWritesOnlyTheSysopsScreen) {
  MakeLocal();
  SysopTypes(Keystrokes("solo"));
  Chat();
  EXPECT_EQ(Screen().Text(13, 2, 4), "solo");
  EXPECT_EQ(caller_screen.Text(13, 2, 4), "    ");
}

}  // namespace
