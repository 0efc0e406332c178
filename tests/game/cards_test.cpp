#include <set>
#include <string>
#include <utility>

#include "krv_lib/platform/wait.h"
#include "support/game/game_fixture.h"
#include "vexalorn/game/cards.h"

namespace {

using vl::BuildCard;
using vl::DealtDeck;
using vl::OrderedDeck;

std::string S(const char* text, char symbol) {
  std::string s(text);
  for (char& c : s) {
    if (c == '@') c = symbol;
  }
  return s;
}

TEST(CardFaces, LabelsSymbolsAndFillingSpaces) {
  struct Case {
    int suit, rank;
    std::string top, mid, bottom;
    int colour;
  };
  const Case cases[] = {
      {1, 1, S("A@   ", 3), S("  @  ", 3), S("   @A", 3), 4},
      {4, 10, S("10@  ", 6), S("  @  ", 6), S("  @10", 6), 0},
      {2, 10, S("10@  ", 4), S("  @  ", 4), S("  @10", 4), 4},
      {3, 13, S("K@   ", 5), S("  @  ", 5), S("   @K", 5), 0},
      {2, 11, S("J@   ", 4), S("  @  ", 4), S("   @J", 4), 4},
  };
  krv::visit.DisplayMode = krv::DisplayMode::kColour;
  for (const auto& c : cases) {
    const vl::Card card = BuildCard(c.suit, c.rank);
    EXPECT_EQ(card.TopLine, c.top) << c.suit << "/" << c.rank;
    EXPECT_EQ(card.MidLine, c.mid) << c.suit << "/" << c.rank;
    EXPECT_EQ(card.BottomLine, c.bottom) << c.suit << "/" << c.rank;
    EXPECT_EQ(card.Rank, c.rank);
    EXPECT_EQ(krv::Number(card.Colour), c.colour);
    EXPECT_TRUE(card.InTree);
  }
}

TEST(CardFaces, OnlyTensHaveTwoFillingSpacesAndEveryLineIsFiveWide) {
  for (int suit = 1; suit <= 4; ++suit) {
    for (int rank = 1; rank <= 13; ++rank) {
      const vl::Card card = BuildCard(suit, rank);
      EXPECT_EQ(card.TopLine.size(), 5u);
      EXPECT_EQ(card.MidLine.size(), 5u);
      EXPECT_EQ(card.BottomLine.size(), 5u);
      const bool two_spaces = card.TopLine.substr(3) == "  " && card.TopLine[2] != ' ';
      EXPECT_EQ(two_spaces, rank == 10) << suit << "/" << rank;
      EXPECT_EQ(card.BottomLine.find_first_not_of(' '), rank == 10 ? 2u : 3u);
    }
  }
}

class ShuffleTest : public GameTest {};

TEST_F(ShuffleTest, EveryShuffleDealsAllFiftyTwoCardsAndEmptiesTheOrderedDeck) {
  vl::SeedRandom(45296.25);
  for (int hand = 0; hand < 25; ++hand) {
    vl::ShuffleDeck();
    std::set<std::pair<char, int>> seen;
    int per_suit[7] = {}, per_rank[14] = {};
    for (int p = 1; p <= 52; ++p) {
      ASSERT_TRUE(DealtDeck[p].has_value()) << "position " << p;
      const auto& card = *DealtDeck[p];
      seen.insert({card.MidLine[2], card.Rank});
      ++per_suit[static_cast<int>(card.MidLine[2])];
      ++per_rank[card.Rank];
    }
    EXPECT_EQ(seen.size(), 52u);
    for (int s = 3; s <= 6; ++s) EXPECT_EQ(per_suit[s], 13);
    for (int r = 1; r <= 13; ++r) EXPECT_EQ(per_rank[r], 4);
    for (int k = 1; k <= 52; ++k) EXPECT_FALSE(OrderedDeck[k].has_value()) << "slot " << k;
  }
}

TEST_F(ShuffleTest, ProgressLineDuringTheUnbreakablePauseThenErased) {
  std::string during_pause;
  krv::SetBeforeWaitHook([&] { during_pause = Shown(14, 9, 19); });
  caller().Feed("x");  // a key waiting does not cut the pause short
  for (double seed : {1.0, 40000.5, 86399.9}) {
    vl::SeedRandom(seed);
    const double waited_before = clock.total_waited();
    vl::ShuffleDeck();
    EXPECT_EQ(during_pause, "Shuffling.....Done!") << seed;
    EXPECT_DOUBLE_EQ(clock.total_waited() - waited_before, 2.0);
    EXPECT_EQ(Shown(14, 9, 19), std::string(19, ' '));
  }
  krv::SetBeforeWaitHook(nullptr);
  EXPECT_EQ(caller_screen.Foreground(14, 9), 15);
}

TEST_F(ShuffleTest, SameSeedSameDealAndLaterHandsContinueTheSequence) {
  auto deal = [] {
    std::string order;
    for (int p = 1; p <= 52; ++p) order += DealtDeck[p]->TopLine + DealtDeck[p]->MidLine;
    return order;
  };
  vl::SeedRandom(3600.5);
  vl::ShuffleDeck();
  const std::string first = deal();
  vl::ShuffleDeck();
  const std::string second = deal();
  vl::SeedRandom(3600.5);
  vl::ShuffleDeck();
  EXPECT_EQ(deal(), first);
  EXPECT_NE(second, first);
}

TEST_F(ShuffleTest, MonoShuffleAndRecolouring) {
  krv::visit.DisplayMode = krv::DisplayMode::kMono;
  vl::ShuffleDeck();
  auto colours_by_red = [](int want_red, int want_black) {
    for (int p = 1; p <= 52; ++p) {
      const char symbol = DealtDeck[p]->MidLine[2];
      const bool red = symbol == 3 || symbol == 4;
      EXPECT_EQ(krv::Number(DealtDeck[p]->Colour), red ? want_red : want_black) << "position " << p;
    }
  };
  colours_by_red(0, 0);
  vl::RecolourRedSuits(krv::Colour::kRed);
  colours_by_red(4, 0);
  vl::RecolourRedSuits(krv::Colour::kBlack);
  colours_by_red(0, 0);
}

}  // namespace
