// Points, row bonuses, free hands and the won hand.
#pragma once

namespace vl {

inline constexpr int kPointsPerCard = 100;

// Bonus of an emptied tree row, by tree row 1 (top) .. 7 (bottom).
constexpr int RowBonusPoints(int tree_row) { return (8 - tree_row) * 1000; }

// Adds points to the caller's total. A total read from a damaged or edited
// score file may already be near the largest 32-bit count; it stays there
// instead of wrapping round to a negative total that would then be saved.
void AddPoints(int points);

// If the tree row on that screen row is empty: shows its banner and, unless
// the board is only being redrawn, awards its bonus, free hand and won hand.
void RowBonus(int screen_row);

}  // namespace vl
