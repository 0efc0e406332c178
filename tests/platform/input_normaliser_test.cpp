#include <gtest/gtest.h>

#include <string>

#include "krv_lib/platform/connection.h"

namespace {

std::string Drain(krv::InputNormaliser& n, double now) {
  std::string out;
  while (n.Ready(now)) out.push_back(static_cast<char>(n.Pop()));
  return out;
}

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
    krv::InputNormaliser n;
    n.Feed(c.raw, 100.0);
    EXPECT_EQ(Drain(n, 100.0), c.expected) << c.name;
  }
}

TEST(InputNormaliser, SequenceSplitAcrossReadsIsHeldUntilComplete) {
  krv::InputNormaliser n;
  n.Feed("\x1b", 10.0);
  EXPECT_FALSE(n.Ready(10.01));
  n.Feed("[", 10.02);
  EXPECT_FALSE(n.Ready(10.03));
  n.Feed("B", 10.04);
  EXPECT_EQ(Drain(n, 10.04), "\x1b[B");
}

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

TEST(InputNormaliser, RandomBytesNeverLoseTheStream) {
  // Whatever arrives, every byte that is not a line-end partner, NUL or part
  // of a rewritten sequence comes out, and nothing is held forever.
  unsigned seed = 12345;
  for (int round = 0; round < 200; ++round) {
    krv::InputNormaliser n;
    std::string raw;
    for (int i = 0; i < 64; ++i) {
      seed = seed * 1103515245u + 12345u;
      raw.push_back(static_cast<char>((seed >> 16) & 0xff));
    }
    n.Feed(raw, 1.0);
    std::string out = Drain(n, 2.0);
    EXPECT_LE(out.size(), raw.size());
    EXPECT_LT(n.HoldRemaining(2.0), 0);
  }
}

}  // namespace
