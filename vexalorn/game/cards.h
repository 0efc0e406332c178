// Playing cards, the two 52-slot decks and the shuffle that deals a hand.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "krv_lib/platform/colour.h"

namespace vl {

// One card with its face ready to draw: three 5-character lines.
struct Card {
  std::string TopLine;     // rank label, suit symbol, filling spaces
  std::string MidLine;     // two spaces, suit symbol, two spaces
  std::string BottomLine;  // filling spaces, suit symbol, rank label
  int Rank = 0;            // 1 ace .. 13 king
  krv::Colour Colour = krv::Colour::kBlack;  // face foreground: red or black
  bool InTree = false;     // still lying in the tree
};

inline constexpr int kDeckSize = 52;

// Slots 1..52; slot 0 is never used so positions read as the game counts them.
using CardSlots = std::array<std::optional<Card>, kDeckSize + 1>;

// Built fresh by every shuffle, and empty again when the shuffle is done.
inline CardSlots OrderedDeck;
// The hand being played, by dealt position: 1..28 tree, 29 first pile card,
// 30..52 stock. Valid from one shuffle to the next.
inline CardSlots DealtDeck;

inline const std::array<std::string, 14> RankLabels = {
    "", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// Suits in deck order 1..4: hearts, diamonds, clubs, spades (CP437 3..6).
inline constexpr char SuitSymbol(int suit) { return static_cast<char>(suit + 2); }

// The card of suit 1..4 and rank 1..13, coloured for the current display mode.
Card BuildCard(int suit, int rank);

// Deals a new hand into DealtDeck, with the progress line in the panel.
void ShuffleDeck();

// Sets the face colour of every heart and diamond in DealtDeck.
void RecolourRedSuits(krv::Colour colour);

// Seeds the game's one random generator (once per run, from the time of day).
void SeedRandom(double seconds_since_midnight);

// A uniform number in [0, 1) from the game's one generator.
double NextRandom();

}  // namespace vl
