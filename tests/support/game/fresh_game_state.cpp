// Every test in a program that links the game's support starts and ends
// with the game's state fresh, whichever fixture it uses: the door's
// fixture cannot reset it, since the door library's layers know nothing of
// the game.
#include <gtest/gtest.h>

#include "vexalorn/game_state.h"

namespace {

class FreshGameState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { vl::ResetGameState(); }
  void OnTestEnd(const testing::TestInfo&) override { vl::ResetGameState(); }
};

const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshGameState);
  return true;
}();

}  // namespace
