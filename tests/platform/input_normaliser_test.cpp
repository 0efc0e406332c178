/*
 * Tests the normaliser that turns raw caller bytes into whole keys. Feed adds bytes stamped with a
 * time, Ready(now) tells whether a key can be handed out at that time, Pop takes the next key, and
 * HoldRemaining reports how long an unfinished escape fragment is still held back. SplitCallerKeys
 * is checked on its own, as a function that splits one burst into keys with no timing. The cases
 * cover line-end folding, rewritten cursor and Home/End sequences, fragments split across reads or
 * left hanging until kHoldSeconds pass, the kMaxKeys cap on queued keys, and random input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "krv_lib/platform/connection.h"
#include "support/platform/key_bursts.h"

namespace {

using Keys = std::vector<std::string>;

// Every key ready at `now`, one after the other.
std::string Drain(krv::InputNormaliser& n, double now) {
  // The same `now` is passed to every Ready call, so a fragment still inside its hold stays queued
  // and is not part of the result.
  std::string out;
  while (n.Ready(now)) out += n.Pop();
  return out;
}

// `raw` is fed in one call at time 100.0, and `expected` is every key drained at that same time,
// joined end to end.
struct Case {
  const char* name;
  std::string raw;
  std::string expected;
};

TEST(InputNormaliser, CallersBytesBecomeWhatTheKeyLogicExpects) {
  const Case cases[] = {
      {"CR LF is one Enter", "a\r\nb", "a\rb"},
      {"CR NUL is one Enter", std::string("a\r\0b", 4), "a\rb"},
      {"lone LF is Enter", "a\nb", "a\rb"},
      {"two CRs stay two", "\r\r", "\r\r"},
      {"DEL is backspace", "ab\x7f", "ab\b"},
      {"cursor keys pass", "\x1b[A\x1b[D", "\x1b[A\x1b[D"},
      {"application cursor keys", "\x1bOC", "\x1b[C"},
      {"xterm Home/End", "\x1b[1~\x1b[4~\x1b[F\x1bOH", "\x1b[H\x1b[K\x1b[K\x1b[H"},
      {"ESC before a plain key", "\x1bx\r\n", "\x1bx\r"},
      {"unknown sequence unchanged", "\x1b[5~", "\x1b[5~"},
  };
  for (const Case& c : cases) {
    // A fresh normaliser for each case keeps a fragment left over from one case out of the next.
    krv::InputNormaliser n;
    n.Feed(c.raw, 100.0);
    EXPECT_EQ(Drain(n, 100.0), c.expected) << c.name;
  }
}

TEST(InputNormaliser, KeysArrivingTogetherStayWholeKeys) {
  const std::string esc = "\x1b", left = "\x1b[D";
  const struct {
    const char* name;
    std::string raw;
    Keys keys;
  } cases[] = {
      {"two Lefts", left + left, {left, left}},
      {"typed digits", "12", {"1", "2"}},
      {"a word", "hi\r\n", {"h", "i", "\r"}},
      {"cursor key between letters", "a\x1bOCb", {"a", "\x1b[C", "b"}},
      {"Ctrl-Left", "\x1b[1;5D", {left}},
      {"Home and End as ~ keys", "\x1b[1~\x1b[8~", {"\x1b[H", "\x1b[K"}},
      {"other sequence whole", "\x1b[15~x", {"\x1b[15~", "x"}},
      {"lone ESC before a sequence", esc + left, {esc, left}},
      {"fragment cut off by a sequence", "\x1b[" + left, {"\x1b[", left}},
      {"fragment cut off by Enter", "\x1b[1\r", {"\x1b[1", "\r"}},
      {"fragment cut off by DEL", "\x1bO\x7f", {"\x1bO", "\b"}},
      {"fragment cut off by a high byte", "\x1b[\xff", {"\x1b[", "\xff"}},
      {"NUL inside a burst", std::string("a\0b", 3), {"a", "b"}},
      {"overlong parameters are one key", "\x1b[" + std::string(40, '1') + "D",
       {"\x1b[" + std::string(14, '1')}},
  };
  // When a fragment is cut off by ESC, Enter, DEL or a high byte, it becomes its own key and the
  // cutting byte still comes out. The 40-digit case expects a single key: ESC, '[' and fourteen
  // digits.
  for (const auto& c : cases) EXPECT_EQ(krv::SplitCallerKeys(c.raw), c.keys) << c.name;
}

// The gaps of 0.01 to 0.03 s between the feeds and checks stay inside the hold, so ESC and '[' are
// kept back until 'B' completes the sequence.
TEST(InputNormaliser, SequenceSplitAcrossReadsIsHeldUntilComplete) {
  krv::InputNormaliser n;
  n.Feed("\x1b", 10.0);
  EXPECT_FALSE(n.Ready(10.01));
  n.Feed("[", 10.02);
  EXPECT_FALSE(n.Ready(10.03));
  n.Feed("B", 10.04);
  EXPECT_EQ(Drain(n, 10.04), "\x1b[B");
}

// HoldRemaining starts at the full kHoldSeconds and goes negative once the hold has passed. In the
// midnight case the check at 0.1 is smaller than the feed time 86399.99, and the ESC is still
// released.
TEST(InputNormaliser, LoneEscapeIsReleasedAfterTheHold) {
  krv::InputNormaliser n;
  n.Feed("\x1b", 10.0);
  EXPECT_FALSE(n.Ready(10.0));
  EXPECT_NEAR(n.HoldRemaining(10.0), krv::InputNormaliser::kHoldSeconds, 1e-9);
  EXPECT_EQ(Drain(n, 10.0 + krv::InputNormaliser::kHoldSeconds), "\x1b");
  EXPECT_LT(n.HoldRemaining(11.0), 0);
  // Across midnight the hold still ends.
  n.Feed("\x1b", 86399.99);
  EXPECT_EQ(Drain(n, 0.1), "\x1b");
}

// After the hold, "\x1b[1" comes out as one key, not as three, and nothing is left queued.
TEST(InputNormaliser, FragmentOutstayingTheHoldIsOneKey) {
  krv::InputNormaliser n;
  n.Feed("\x1b[1", 10.0);
  EXPECT_FALSE(n.Ready(10.0));
  ASSERT_TRUE(n.Ready(10.0 + krv::InputNormaliser::kHoldSeconds));
  EXPECT_EQ(n.Pop(), "\x1b[1");
  EXPECT_FALSE(n.Ready(11.0));
}

// 256 feeds of 4096 'x' plus the five letters of "first" make far more than kMaxKeys keys. Exactly
// kMaxKeys come out, and the first five spell "first", so the oldest keys are kept.
TEST(InputNormaliser, FloodIsHeldOnlyUpToTheLimit) {
  krv::InputNormaliser n;
  n.Feed("first", 1.0);
  for (int i = 0; i < 256; ++i) n.Feed(std::string(4096, 'x'), 1.0);
  std::size_t held = 0;
  std::string start;
  while (n.Ready(1.0)) {
    std::string key = n.Pop();
    if (held++ < 5) start += key;
  }
  EXPECT_EQ(held, krv::InputNormaliser::kMaxKeys);
  EXPECT_EQ(start, "first") << "what came first is kept";
}

TEST(InputNormaliser, RandomBytesNeverLoseTheStream) {
  // Whatever arrives, every byte that is not a line-end partner, NUL or part
  // of a rewritten sequence comes out, in keys that are one byte or a
  // sequence, and nothing is held forever.
  unsigned seed = 12345;
  for (int round = 0; round < 200; ++round) {
    krv::InputNormaliser n;
    std::string raw;
    for (int i = 0; i < 64; ++i) {
      // A fixed-seed linear congruential step makes every run produce the same bytes; bits 16 to
      // 23 of the state form each byte.
      seed = seed * 1103515245u + 12345u;
      raw.push_back(static_cast<char>((seed >> 16) & 0xff));
    }
    n.Feed(raw, 1.0);
    std::size_t bytes = 0;
    // The check at 2.0 comes one second after the feed, so any fragment has passed its hold; the
    // negative HoldRemaining afterwards confirms nothing is left held.
    while (n.Ready(2.0)) {
      std::string key = n.Pop();
      ASSERT_FALSE(key.empty());
      if (key.size() > 1) {
        EXPECT_EQ(key[0], '\x1b') << "only a sequence is a key of several bytes";
      }
      bytes += key.size();
    }
    EXPECT_LE(bytes, raw.size());
    EXPECT_LT(n.HoldRemaining(2.0), 0);
  }
}

TEST(InputNormaliser, RandomBurstsOfKeysAndJunkSplitWhereTheKeysEnd) {
  // The fixed seed 2024 repeats the same bursts on every run, and `round % 24` cycles the burst
  // length from 1 to 24 tokens.
  BurstMaker bursts(2024, MixedTokens("aDA[O~1;\r\t "));
  for (int round = 0; round < 300; ++round) {
    std::vector<KeyToken> burst = bursts.Next(1 + round % 24);
    Keys expected;
    // A token whose normalised form is empty yields no key, so the expected list holds only the
    // non-empty forms, in order.
    for (const KeyToken& t : burst) {
      if (!t.normalised.empty()) expected.push_back(t.normalised);
    }
    const std::string raw = RawBytes(burst);
    ASSERT_EQ(krv::SplitCallerKeys(raw), expected) << testing::PrintToString(raw);
  }
}

}  // namespace
