/*
 * Builds the 52 card faces, shuffles them into dealt positions with one 64-bit Mersenne Twister,
 * and recolours hearts and diamonds when the display mode changes. ShuffleDeck fills OrderedDeck
 * with every suit and rank. It then draws random slots from it, skips slots already taken, and
 * moves each card into DealtDeck in position order, leaving OrderedDeck empty. NextRandom supplies
 * the slot picks. Without a SeedRandom call the generator keeps its default seed, so every run
 * would deal the same hands.
 */
#include "vexalorn/game/cards.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/pause.h"
#include "krv_lib/terminal/visit_state.h"

namespace vl {

using enum krv::Colour;

namespace {

// One generator for the whole run: every hand continues its sequence.
std::mt19937_64& Generator() {
  static std::mt19937_64 generator;
  return generator;
}

bool IsRedSuit(int suit) { return suit == 1 || suit == 2; }

void ProgressDot() { krv::PutNext(kLightCyan, kBlack, "."); }

}  // namespace

void SeedRandom(double seconds_since_midnight) {
  // The fraction of the second matters: two visits started in the same
  // second still get different deals.
  Generator().seed(std::bit_cast<std::uint64_t>(seconds_since_midnight));
}

double NextRandom() {
  // 53 random bits scaled by 2^-53: strictly below 1, unlike some library
  // distributions that can round up to 1.0.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

Card BuildCard(int suit, int rank) {
  const std::string& label = RankLabels[static_cast<std::size_t>(rank)];
  const std::string pad(label.size() == 1 ? 3 : 2, ' ');
  const char symbol = SuitSymbol(suit);
  Card card;
  card.TopLine = label + symbol + pad;
  card.MidLine = std::string("  ") + symbol + "  ";
  card.BottomLine = pad + symbol + label;
  card.Rank = rank;
  // In mono mode hearts and diamonds are drawn black like the other suits.
  card.Colour = (IsRedSuit(suit) && krv::visit.DisplayMode != krv::DisplayMode::kMono) ? kRed : kBlack;
  card.InTree = true;
  return card;
}

void ShuffleDeck() {
  krv::PutAt(14, 9, kWhite, kBlack, "Shuffling");
  for (int suit = 1; suit <= 4; ++suit) {
    // The index runs from 1 (suit 1, rank 1) to 52 (suit 4, rank 13).
    for (int rank = 1; rank <= 13; ++rank) OrderedDeck[(suit - 1) * 13 + rank] = BuildCard(suit, rank);
  }
  ProgressDot();
  for (auto& slot : DealtDeck) slot.reset();
  ProgressDot();
  for (int position = 1; position <= kDeckSize; ++position) {
    int k;
    do {
      // Because NextRandom stays below 1, k stays in 1..52. For example, 0.999 * 52 = 51.948,
      // which floors to 51, and 51 + 1 = 52. Slots already drawn are picked again and retried, so
      // later positions need more tries.
      k = static_cast<int>(std::floor(NextRandom() * kDeckSize)) + 1;
    } while (!OrderedDeck[k]);
    if (position == 1 || position == 25 || position == 50) ProgressDot();
    DealtDeck[position] = std::move(OrderedDeck[k]);
    // A moved-from optional still holds a value, so the slot must be reset for the retry loop to
    // see it as taken.
    OrderedDeck[k].reset();
  }
  krv::PutNext(kWhite, kKeep, "Done!");
  krv::Pause(2, krv::PauseKind::kSleepThroughKeys);
  krv::PutAt(14, 9, kKeep, kKeep, std::string(19, ' '));
}

void RecolourRedSuits(krv::Colour colour) {
  for (int position = 1; position <= kDeckSize; ++position) {
    auto& card = DealtDeck[position];
    if (!card) continue;
    // Card keeps no suit, so the suit is read back from the symbol in the middle of MidLine.
    const char symbol = card->MidLine[2];
    if (symbol == SuitSymbol(1) || symbol == SuitSymbol(2)) card->Colour = colour;
  }
}

}  // namespace vl
