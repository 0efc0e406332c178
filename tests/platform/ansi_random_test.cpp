// Random byte streams through the raw console channel's interpreter: it must
// never fail, never leave the cursor off the screen, and always recover.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "krv_lib/platform/ansi_interpreter.h"

namespace {

// Bytes weighted towards what makes sequences: ESC, "[", digits, ";", finals.
std::string RandomChunk(std::mt19937& rng) {
  static const std::string kSequenceBytes = "\x1b\x1b\x1b[[[;;0123456789HfABCDsuJKm?hl\r\n\b\t\a 7";
  std::uniform_int_distribution<int> length(0, 40), kind(0, 3), any(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, kSequenceBytes.size() - 1);
  std::string chunk(static_cast<std::size_t>(length(rng)), ' ');
  for (char& c : chunk) c = kind(rng) == 0 ? static_cast<char>(any(rng)) : kSequenceBytes[pick(rng)];
  return chunk;
}

TEST(AnsiRandom, RandomStreamsKeepTheCursorOnTheScreenAndRecover) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    krv::LocalScreen screen;
    std::uniform_int_distribution<int> top(1, 25);
    int window_top = top(rng);
    screen.SetWindow(window_top, std::uniform_int_distribution<int>(window_top, 25)(rng));
    krv::AnsiInterpreter ansi(screen);
    for (int i = 0; i < 500; ++i) {
      ansi.Write(RandomChunk(rng));
      ASSERT_GE(screen.CursorRow(), 1) << "seed " << seed;
      ASSERT_LE(screen.CursorRow(), krv::LocalScreen::kRows) << "seed " << seed;
      ASSERT_GE(screen.CursorCol(), 1) << "seed " << seed;
      ASSERT_LE(screen.CursorCol(), krv::LocalScreen::kCols) << "seed " << seed;
    }
    // Whatever state the garbage left, a complete sequence works again.
    ansi.Write("\x1b[0m\x1b[" + std::to_string(screen.WindowTop()) + ";3HQ");
    EXPECT_EQ(screen.At(screen.WindowTop(), 3), (krv::LocalScreen::Cell{'Q', 7})) << "seed " << seed;
  }
}

}  // namespace
