// A door with the game's state fresh, a caller whose scripted keys come
// only when the game asks for one (the shuffle's pause would swallow them),
// and helpers to lay out a known hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_fixture.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/cards.h"
#include "vexalorn/game/hand_state.h"
#include "vexalorn/game/tree.h"
#include "vexalorn/game_state.h"

// Notes how deep the stack is each time the door looks for input, so a test
// can tell a game loop that returns to its caller from one that recurses.
class StackWatch : public krv::InputSource {
 public:
  int PollFd() const override { return -1; }
  bool HasBufferedInput() override {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (lowest_frame_ == 0 || here < lowest_frame_) lowest_frame_ = here;
    if (here > highest_frame_) highest_frame_ = here;
    return false;
  }
  // Bytes of stack between the shallowest and the deepest input wait seen.
  std::uintptr_t Spread() const { return highest_frame_ - lowest_frame_; }

 private:
  std::uintptr_t lowest_frame_ = 0, highest_frame_ = 0;
};

// A door whose program is the game, its state fresh before and after each
// test: for the game's files, menus and scores.
class FreshGameTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    vl::ResetGameState();
  }
  void TearDown() override {
    DoorTest::TearDown();
    vl::ResetGameState();
  }
};

class GameTest : public FreshGameTest {
 protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    // Before the keys' own source, so it sees every look for input they do.
    krv::RegisterInputSource(&stack_watch);
    clock.KeysOnlyWhenAskedFor();
    vl::InstallBoardHooks();
    for (auto& slot : vl::DealtDeck) slot.reset();
    for (auto& slot : vl::OrderedDeck) slot.reset();
    vl::Hand = vl::HandState{};
    krv::visit.SessionPhase = krv::VisitPhase::kGame;
    krv::visit.SessionStart = 12 * 3600;
    krv::visit.SessionEnd = 12 * 3600 + 3600;
    krv::visit.UserName = "ADA LOVELACE";
    vl::game.Today = 12;
    vl::game.PlayDay = 12;
    vl::game.HandNumber = 1;
    vl::game.HandsPerDay = 3;
    vl::game.HandsAllowed = 3;
  }
  void TearDown() override {
    krv::UnregisterInputSource(&stack_watch);
    FreshGameTest::TearDown();
  }

  // Deals a hand whose ranks are given by dealt position 1..52 (index 0 of
  // `ranks` is position 1); suits run round so cards stay distinguishable.
  static void DealRanks(const std::vector<int>& ranks) {
    for (int p = 1; p <= vl::kDeckSize; ++p) {
      const int rank = p <= static_cast<int>(ranks.size()) ? ranks[p - 1] : 7;
      vl::DealtDeck[p] = vl::BuildCard((p - 1) % 4 + 1, rank);
    }
  }

  // Tree positions in the order a caller playing with the cursor moving
  // right takes them: the bottom row left to right, then each row above.
  static std::vector<int> BottomUpOrder() {
    std::vector<int> order;
    for (int row = vl::kTreeRows; row >= 1; --row) {
      for (int p = vl::FirstPositionOfRow(row); p <= vl::LastPositionOfRow(row); ++p) order.push_back(p);
    }
    return order;
  }

  // A hand that the cursor clears card by card: the pile starts on an ace
  // and the tree alternates two, ace, two, ... in bottom-up order.
  static void DealClearableHand() {
    std::vector<int> ranks(52, 7);
    ranks[29 - 1] = 1;
    int i = 0;
    for (int p : BottomUpOrder()) ranks[p - 1] = (i++ % 2 == 0) ? 2 : 1;
    DealRanks(ranks);
  }

  static void TakeFromTree(std::initializer_list<int> positions) {
    for (int p : positions) vl::DealtDeck[p]->InTree = false;
  }

  // What the caller's screen shows now.
  std::string Shown(int row, int col, int count) {
    TakeSent();
    return caller_screen.Text(row, col, count);
  }

  StackWatch stack_watch;
};
