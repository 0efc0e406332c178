/*
 * Tests the door's key input against a simulated caller line and a local keyboard, under a fake
 * clock. They cover ReadRemoteKey, GetKey with its key classes, ReadInput fields with echo,
 * presets and erasing, the sysop's extended keys, and the inactivity, time-limit and warning
 * paths. The fixture swaps the door's exit and log hooks for recorders, so a test can check which
 * reason the door gave instead of the process ending.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/terminal_fixture.h"
#include "support/platform/key_bursts.h"

namespace {

using krv::Screen;

// Extended local keys are a NUL followed by a scan character; the length argument keeps the NUL,
// which a plain C-string constructor would stop at, leaving the string empty.
const std::string kF1("\0;", 2);
const std::string kF7("\0A", 2);
const std::string kF10("\0D", 2);
const std::string kLocalUp("\0H", 2);

class InputTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    // Reasons are kept as ints; the tests below expect 7 after inactivity, 9 when the time is up,
    // and 10 logged for F10.
    krv::Hooks().ExitDoor = [this](krv::ExitReason reason) { exit_reasons.push_back(static_cast<int>(reason)); };
    krv::Hooks().WriteLog = [this](krv::ExitReason reason) { logged.push_back(static_cast<int>(reason)); };
  }

  // The class and echo are passed as ints and cast to their enums. col is passed by reference, and
  // ReadInput moves it past what was typed: two digits from column 28 leave it at 30. The result
  // is whatever the input left in visit.InKey.
  std::string ReadField(int row, int& col, int max_len, int char_class, int positioned_echo = 0,
                        const std::string& preset = "") {
    krv::ReadInput(row, col, krv::Colour::kWhite, krv::Colour::kBlack, max_len,
                   static_cast<krv::KeyClass>(char_class), static_cast<krv::FieldEcho>(positioned_echo), preset);
    return krv::visit.InKey;
  }

  std::vector<int> exit_reasons;
  std::vector<int> logged;
};

// Each burst is fed whole and only its last whole key counts: "abc" gives "c" and "\x1b[Cq" gives
// "q". Without an ESC, "xyA" ends in a plain "A" rather than a cursor key. An unknown sequence
// such as "\x1b[Z" comes back as its raw bytes.
TEST_F(InputTest, RemoteKeysAreTheLastWholeKeyOfEachBurst) {
  const struct {
    std::string burst, key;
  } cases[] = {
      {"\x1b[A", "ARROW_UP"}, {"\x1b[B", "ARROW_DN"}, {"\x1b[C", "ARROW_RT"},
      {"\x1b[D", "ARROW_LF"}, {"\x1b[H", "HOME"},     {"\x1b[K", "END"},
      {"\x1bOA", "ARROW_UP"}, {"\x1b[4~", "END"},     {"\x1b[1;5D", "ARROW_LF"},
      {"\x1b[Z", "\x1b[Z"},   {"abc", "c"},           {"ab", "b"},
      {"xyA", "A"},           {"abcA", "A"},          {"aK", "K"},
      {"\x1b[D\x1b[D", "ARROW_LF"}, {"a\x1b[C", "ARROW_RT"}, {"\x1b[Cq", "q"},
      {"\r\n", "\r"},         {"\x7f", "\b"},
  };
  for (const auto& c : cases) {
    // A leftover value that happened to match could hide a key that was never set; "stale" rules
    // that out.
    krv::visit.InKey = "stale";
    caller().Feed(c.burst);
    EXPECT_EQ(krv::ReadRemoteKey(), c.key) << c.burst;
    EXPECT_EQ(krv::visit.InKey, c.key) << c.burst;
    // The whole burst must be consumed, not just its last key.
    EXPECT_FALSE(caller().DataWaiting());
  }
  // With nothing waiting on the line, InKey is left as it was, so a key from the local keyboard
  // survives.
  krv::visit.InKey = "q";
  EXPECT_EQ(krv::ReadRemoteKey(), "q");  // nothing waiting: a local key stays
}

TEST_F(InputTest, EnterSplitAcrossTwoInputsIsOneEnter) {
  // The line end's second byte comes in only after the next input emptied
  // the receive buffer: it is still the tail of the same Enter.
  const struct {
    std::string enter;
  } cases[] = {{"\r\n"}, {std::string("\r\0", 2)}};
  for (const auto& c : cases) {
    CallerTypes({c.enter.substr(0, 1)});
    krv::GetKey(krv::KeyClass::kAny);
    EXPECT_EQ(krv::visit.InKey, "\r");
    CallerTypes({c.enter.substr(1)});
    CallerTypes({"k"});
    krv::GetKey(krv::KeyClass::kAny);
    // Had the LF or NUL been read as a second Enter, InKey would be "\r" rather than "k".
    EXPECT_EQ(krv::visit.InKey, "k") << "a second Enter from " << (c.enter[1] == '\n' ? "LF" : "NUL");
    clock.ForgetPending();
  }
}

// From these cases: class 0 takes any key, including a cursor key named ARROW_UP. Class 1 takes
// letters and digits but not "-", Enter or cursor keys. Class 2 takes letters and space but not
// digits or backspace, and class 3 takes digits only.
TEST_F(InputTest, OneKeyReadsFilterByClass) {
  const struct {
    int char_class;
    std::string key;
    bool accepted;
  } cases[] = {
      {2, "y", true},  {2, "7", false}, {2, " ", true},  {1, "7", true},  {1, "q", true},
      {1, "-", false}, {3, "7", true},  {3, "a", false}, {0, "-", true},  {0, "\r", true},
      {1, "\r", false}, {1, "\x1b[A", false}, {0, "\x1b[A", true}, {2, "\b", false},
  };
  for (const auto& c : cases) {
    // The sentinel every class takes follows the key under test.
    std::string sentinel = c.char_class == 3 ? "0" : "Q";
    CallerTypes({c.key, sentinel});
    krv::GetKey(static_cast<krv::KeyClass>(c.char_class));
    // A rejected key is skipped, so GetKey comes back with the sentinel that follows it.
    std::string expected = c.accepted ? (c.key == "\x1b[A" ? "ARROW_UP" : c.key) : sentinel;
    EXPECT_EQ(krv::visit.InKey, expected) << c.char_class << " " << c.key;
    clock.ForgetPending();
  }
}

TEST_F(InputTest, GetKeyWritesItsPromptFirst) {
  CallerTypes({"y"});
  krv::GetKey(krv::KeyClass::kLetters, "Choose: ");
  TakeSent();
  EXPECT_EQ(caller_screen.Text(1, 1, 8), "Choose: ");
  EXPECT_EQ(Screen().Text(1, 1, 8), "Choose: ");
  EXPECT_EQ(krv::visit.InKey, "y");
}

// "n" is already on the line when GetKey starts and is discarded; only the key typed during the
// input is taken.
TEST_F(InputTest, KeysSentBeforeTheInputAreDropped) {
  caller().Feed("n");
  CallerTypes({"y"});
  krv::GetKey(krv::KeyClass::kLetters);
  EXPECT_EQ(krv::visit.InKey, "y");
}

// Class 3 with room for two: "x" is refused and "3" no longer fits. The field ends at "12" and col
// goes from 28 to 30, echoed in bright white (15).
TEST_F(InputTest, DigitFieldTakesOnlyWhatFits) {
  for (int echo : {0, 1}) {
    SCOPED_TRACE(echo ? "positioned echo" : "plain echo");
    CallerTypes({"1", "x", "2", "3", "\r"});
    int col = 28;
    EXPECT_EQ(ReadField(15, col, 2, 3, echo), "12");
    EXPECT_EQ(col, 30);
    TakeSent();
    EXPECT_EQ(caller_screen.Text(15, 28, 3), "12 ");
    EXPECT_EQ(caller_screen.Foreground(15, 28), 15);
    EXPECT_EQ(Screen().Text(15, 28, 3), "12 ");
  }
}

// "12\x7f3" erases the 2 and ends as "13", while "123" keeps only what fits. In the last case the
// fragment "\x1b[" is ended by the Enter of the next write.
TEST_F(InputTest, FieldTakesEveryKeyOfABurstInOrder) {
  const struct {
    std::vector<std::string> writes;
    std::string text;
  } cases[] = {
      {{"12", "\r"}, "12"},
      {{"12\r"}, "12"},
      {{"1\x1b[D2\x1b[1~\r"}, "12"},  // cursor keys are no digits
      {{"123\r"}, "12"},
      {{"12\x7f" "3\r"}, "13"},
      {{"4\x1b[", "\r"}, "4"},  // a fragment cut off by Enter
  };
  for (const auto& c : cases) {
    CallerTypes(c.writes);
    int col = 28;
    EXPECT_EQ(ReadField(15, col, 2, 3), c.text) << testing::PrintToString(c.writes);
    TakeSent();
    // The expected text is padded to the field's two cells, so a one-digit result must show a
    // blank after it.
    EXPECT_EQ(caller_screen.Text(15, 28, 2), (c.text + "  ").substr(0, 2));
    clock.ForgetPending();
  }
}

// Each expected value is traced on the tokens themselves: a backspace drops the last digit kept,
// and a digit is added while fewer than two are held. The fixed seed makes every round repeat
// exactly.
TEST_F(InputTest, RandomBurstsInAFieldKeepOnlyTheDigitsTyped) {
  BurstMaker bursts(11, MixedTokens("0123456789aZ "));
  for (int round = 0; round < 150; ++round) {
    std::string expected;
    std::vector<std::string> writes;
    // The shape varies by round: round 5 sends 3 writes of 6 tokens each, and round 0 sends 1
    // write of 1 token.
    for (int w = 0; w < 1 + round % 3; ++w) {
      std::vector<KeyToken> burst = bursts.Next(1 + round % 7);
      for (const KeyToken& t : burst) {
        if (t.in_key == "\b" && !expected.empty()) expected.pop_back();
        const bool digit = t.in_key.size() == 1 && t.in_key[0] >= '0' && t.in_key[0] <= '9';
        if (digit && expected.size() < 2) expected += t.in_key;
      }
      writes.push_back(RawBytes(burst));
    }
    // NUL first: the last burst may end in a fragment.
    writes.push_back(std::string(1, '\0') + "\r");
    CallerTypes(writes);
    int col = 28;
    ASSERT_EQ(ReadField(15, col, 2, 3), expected) << testing::PrintToString(writes);
    // The cursor column moves one per digit kept and no further.
    ASSERT_EQ(col, 28 + static_cast<int>(expected.size()));
    ASSERT_TRUE(clock.Idle());
  }
}

TEST_F(InputTest, ACallerWhoNeverStopsSendingStillMeetsTheTimeLimit) {
  // Every turn still looks at the clock while keys keep coming, whether the
  // input takes one key or every key.
  for (int max_len : {1, 2}) {
    SCOPED_TRACE(max_len == 1 ? "one key" : "field");
    exit_reasons.clear();
    StartSession(1);
    UseCaller(std::make_unique<FloodingLine>(clock, "x7\x1b[D", 600));
    const double end = krv::visit.SessionEnd;
    int col = 28;
    EXPECT_TRUE(Ends([&] {
      // The loop never returns by itself; only the door's time limit can end it.
      for (;;) ReadField(15, col, max_len, 3);
    }));
    EXPECT_EQ(exit_reasons, std::vector<int>{9});
    EXPECT_NEAR(krv::DayClock(), end, 1.0);
  }
}

// Enter on an empty field returns "" and leaves col where it was. For GetKey, Enter is itself the
// key "\r".
TEST_F(InputTest, EnterEndsAFieldOrIsTheKey) {
  CallerTypes({"\r"});
  int col = 10;
  EXPECT_EQ(ReadField(5, col, 4, 0), "");
  EXPECT_EQ(col, 10);

  CallerTypes({"\r"});
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "\r");
}

TEST_F(InputTest, BackspaceErasesOnBothScreens) {
  // Traced: the first backspace erases nothing, then "12" becomes "1", and "3" gives "13". Three
  // bells erase the 3, the 1, and nothing, before "45"; col ends at 20 + 2 = 22.
  CallerTypes({"\b", "1", "2", "\b", "3", "\a", "\a", "\a", "4", "5", "\r"});
  int col = 20;
  EXPECT_EQ(ReadField(8, col, 3, 3), "45");
  EXPECT_EQ(col, 22);
  TakeSent();
  // Column 19 before the field stays blank, as do the two cells after the digits.
  EXPECT_EQ(caller_screen.Text(8, 19, 5), " 45  ");
  EXPECT_EQ(Screen().Text(8, 19, 5), " 45  ");
}

TEST_F(InputTest, DefaultTextIsReplacedByTheFirstKey) {
  for (int echo : {0, 1}) {
    SCOPED_TRACE(echo ? "positioned echo" : "plain echo");
    // The caller's screen is cleared each round, so the first round's echo cannot satisfy the
    // second.
    caller_screen.Feed("\x1b[2J");
    CallerTypes({"X", "\r"});
    int col = 10;
    // The first key replaces the whole preset "AB", not just its first character.
    EXPECT_EQ(ReadField(5, col, 4, 0, echo, "AB"), "X");
    EXPECT_EQ(col, 11);
    TakeSent();
    EXPECT_EQ(caller_screen.Text(5, 10, 4), "X   ");
    EXPECT_EQ(Screen().Text(5, 10, 4), "X   ");
  }
}

TEST_F(InputTest, DefaultTextWaitsBehindItselfAndBackspaceEditsIt) {
  WhileWaiting([this] {
    TakeSent();
    // Runs when the input first waits: the preset is drawn, and both cursors sit right after it at
    // 10 + 2 = 12.
    EXPECT_EQ(caller_screen.Text(5, 10, 4), "AB  ");
    EXPECT_EQ(caller_screen.CursorCol(), 12);
    EXPECT_EQ(Screen().CursorCol(), 12);
    EXPECT_TRUE(Screen().CursorVisible());
    caller().Feed("\b");
  });
  CallerTypes({"\r"});
  int col = 10;
  EXPECT_EQ(ReadField(5, col, 4, 0, 0, "AB"), "A");
  EXPECT_EQ(col, 11);
  TakeSent();
  EXPECT_EQ(caller_screen.Text(5, 10, 4), "A   ");
}

TEST_F(InputTest, UntouchedDefaultIsReturnedByEnter) {
  CallerTypes({"\r"});
  int col = 3;
  // An untouched preset comes back as it stands, and col moves past it: 3 + 2 = 5.
  EXPECT_EQ(ReadField(2, col, 2, 3, 0, "17"), "17");
  EXPECT_EQ(col, 5);
}

TEST_F(InputTest, CursorKeyNamesAreNotTypedIntoAField) {
  CallerTypes({"a", "\x1b[C", "b", "\r"});
  int col = 1;
  // A remote cursor key inside a field is neither typed as its name nor ends the field.
  EXPECT_EQ(ReadField(3, col, 10, 0), "ab");
  EXPECT_EQ(col, 3);
}

TEST_F(InputTest, LocalCursorKeyEndsAField) {
  CallerTypes({"4"});
  SysopTypes({kLocalUp});
  int col = 28;
  // Unlike a remote one, a local cursor key ends the field, with the key's name as the result.
  EXPECT_EQ(ReadField(15, col, 2, 3), "ARROW_UP");
}

// Local arrows, Home and End become their names; other scan characters pass on as themselves. Off
// the board, F7 is just "A" and F1 just ";".
TEST_F(InputTest, LocalKeysAndExtendedKeys) {
  const struct {
    std::string typed;
    int char_class;
    std::string key;
  } cases[] = {
      {"q", 0, "q"},
      {std::string("\0H", 2), 1, "ARROW_UP"},
      {std::string("\0P", 2), 0, "ARROW_DN"},
      {std::string("\0K", 2), 0, "ARROW_LF"},
      {std::string("\0M", 2), 0, "ARROW_RT"},
      {std::string("\0G", 2), 0, "HOME"},
      {std::string("\0O", 2), 0, "END"},
      {std::string("\0=", 2), 0, "="},                 // F3 goes on as its scan character
      {std::string("\0I", 2), 1, "I"},                 // Page Up
      {kF7, 1, "A"},                                   // no board: F7 is just a letter
      {kF1, 0, ";"},
  };
  for (const auto& c : cases) {
    SysopTypes({c.typed});
    krv::GetKey(static_cast<krv::KeyClass>(c.char_class));
    EXPECT_EQ(krv::visit.InKey, c.key) << c.key;
  }
  // 3600 seconds is the fixture's allowance, unchanged.
  EXPECT_EQ(krv::visit.SecondsLeft, 3600);  // F1 did nothing off the board
  // GetKey without a prompt sends the caller nothing.
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(InputTest, F1OnTheBoardAddsAMinuteThenGoesOnAsItsKey) {
  board_shown = true;
  SysopTypes({kF1});
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, ";");
  // One minute added: 3600 + 60 = 3660 seconds, which is 61 minutes.
  EXPECT_EQ(krv::visit.SecondsLeft, 3660);
  EXPECT_EQ(krv::visit.MinutesLeft, 61);
}

TEST_F(InputTest, TypedAheadSysopKeysActButOtherKeysAreDropped) {
  board_shown = true;
  // Among the typed-ahead local keys "xy" are dropped, but F1 still adds its minute.
  krv::PushLocalKeys("xy" + kF1);
  CallerTypes({"z"});
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "z");
  EXPECT_EQ(krv::visit.SecondsLeft, 3660);
}

TEST_F(InputTest, F10EndsTheVisitFromAnyInput) {
  SysopTypes({kF10});
  EXPECT_TRUE(Ends([] { krv::GetKey(krv::KeyClass::kAlphanumeric); }));
  // F10 is logged with reason 10 and does not go through ExitDoor.
  EXPECT_EQ(logged, std::vector<int>{10});
  EXPECT_TRUE(exit_reasons.empty());
}

TEST_F(InputTest, InactivityEndsTheVisitAfterFiveMinutesOfSleep) {
  double start = krv::DayClock();
  EXPECT_TRUE(Ends([] { krv::GetKey(krv::KeyClass::kAny); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{7});
  double waited = std::accumulate(clock.waits.begin(), clock.waits.end(), 0.0);
  // The idle limit is 300 s of fake time, spent in no more than seven sleeps.
  EXPECT_NEAR(waited, 300.0, 0.1);
  EXPECT_NEAR(krv::DayClock() - start, 300.0, 0.1);
  // It slept until something could change (the minutes shown, the
  // deadline), never on a short tick.
  EXPECT_LE(clock.waits.size(), 7u);
  TakeSent();
  EXPECT_EQ(caller_screen.Text(1, 1, 22), "No input in 5 minutes!");
  // Column 13 holds the "5", drawn in red (4), while the rest of the message is bright white (15).
  EXPECT_EQ(caller_screen.Foreground(1, 13), 4);
  EXPECT_EQ(caller_screen.Foreground(1, 1), 15);
}

TEST_F(InputTest, KeyboardWhoseTerminalHungUpDoesNotSpinTheWait) {
  // The sysop's terminal went away without a hang-up signal: its descriptor
  // polls ready for ever, yet no key will come from it.
  struct GoneKeyboard : krv::InputSource {
    int ends[2] = {-1, -1};
    GoneKeyboard() {
      // With its write end closed, the pipe's read end polls readable for ever at end of file, and
      // HasBufferedInput never reports a key.
      if (pipe(ends) == 0) close(ends[1]);
      // The source is registered for the struct's lifetime and unregistered in its destructor,
      // before its descriptor closes.
      krv::RegisterInputSource(this);
    }
    ~GoneKeyboard() override {
      krv::UnregisterInputSource(this);
      close(ends[0]);
    }
    int PollFd() const override { return ends[0]; }
    bool HasBufferedInput() override { return false; }
  } keyboard;
  MakeLocal();
  EXPECT_TRUE(Ends([] { krv::GetKey(krv::KeyClass::kAny); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{7});
}

TEST_F(InputTest, KeyTimeRoundedUpIsNotMistakenForMidnight) {
  // 12:00:00.7 is second 43201 once rounded: the idle time starts below 0.
  clock.SetTimeOfDay(12, 0, 0, 0.7);
  CallerTypes({"k"});
  // The rounded key time does not make the idle time look like a day long, so the key is simply
  // taken.
  EXPECT_FALSE(Ends([] { krv::GetKey(krv::KeyClass::kAny); }));
  EXPECT_EQ(krv::visit.InKey, "k");
  EXPECT_TRUE(exit_reasons.empty());
}

TEST_F(InputTest, EveryKeyRestartsTheInactivityPeriod) {
  WhileWaiting([this] {
    clock.Advance(250);
    caller().Feed("1");
  });
  int col = 1;
  double start = krv::DayClock();
  EXPECT_TRUE(Ends([&] { ReadField(3, col, 4, 3); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{7});
  // The key that arrives 250 s in starts the 300 s over, so the visit ends at 250 + 300 = 550 s.
  EXPECT_NEAR(krv::DayClock() - start, 550.0, 0.1);
}

TEST_F(InputTest, InactivityCountsOnAcrossMidnight) {
  clock.SetTimeOfDay(23, 58, 0);
  StartSession(60);
  EXPECT_TRUE(Ends([] { krv::GetKey(krv::KeyClass::kAny); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{7});
  // Idle from 23:58:00 for five minutes reaches 00:03:00 past midnight. The 60-minute session
  // keeps the time limit from coming first.
  EXPECT_EQ(krv::TimeText(), "00:03:00");
}

TEST_F(InputTest, WarningsComeOncePerMinuteUntilTheTimeIsUp) {
  int warnings = 0;
  krv::Hooks().ClearPanel = [&] { ++warnings; };
  board_shown = true;
  StartSession(4);
  double start = krv::DayClock();
  EXPECT_TRUE(Ends([] { krv::GetKey(krv::KeyClass::kAny); }));
  EXPECT_EQ(exit_reasons, std::vector<int>{9});
  // ClearPanel is counted as the sign of each warning.
  EXPECT_EQ(warnings, 4);  // at 3, 2, 1 and 0 minutes left
  // The session of four minutes ends with reason 9 at about 241 s.
  EXPECT_NEAR(krv::DayClock() - start, 241.0, 0.6);
  EXPECT_LE(clock.waits.size(), 12u);
}

TEST_F(InputTest, CallersColoursComeBackAfterTheWarning) {
  board_shown = true;
  StartSession(4);
  krv::SetColor(krv::Colour::kLightGreen, krv::Colour::kBlue);
  // One second in, 3 minutes remain and the warning appears.
  WhileWaiting([this] { clock.Advance(1); });  // 3 minutes left: the warning
  WhileWaiting([this] { clock.Advance(3); });  // the warning's pause runs out
  CallerTypes({"k"});
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "k");
  TakeSent();
  EXPECT_EQ(caller_screen.Text(15, 9, 19), "3 Minutes Remaining");
  int row = caller_screen.CursorRow();
  int col = caller_screen.CursorCol();
  // kKeep must keep the caller's own colours, restored after the warning: light green (10) on blue
  // (1).
  krv::PutNext(krv::Colour::kKeep, krv::Colour::kKeep, "Z");
  TakeSent();
  EXPECT_EQ(caller_screen.Text(row, col, 1), "Z");
  EXPECT_EQ(caller_screen.Foreground(row, col), 10);
  EXPECT_EQ(caller_screen.Background(row, col), 1);
}

TEST_F(InputTest, LocalSessionNeverReadsTheLine) {
  MakeLocal();
  WhileWaiting([this] {
    caller().Feed("x");
    krv::PushLocalKeys("k");
  });
  krv::GetKey(krv::KeyClass::kAny);
  EXPECT_EQ(krv::visit.InKey, "k");
  // In a local session the caller's "x" stays unread on the line.
  EXPECT_TRUE(caller().DataWaiting());
}

}  // namespace
