// Points, row bonuses, free hands and the won hand.
#pragma once

namespace vl {

inline constexpr int kPointsPerCard = 100;

// Bonus of an emptied tree row, by tree row 1 (top) .. 7 (bottom).
constexpr int RowBonusPoints(int tree_row) { return (8 - tree_row) * 1000; }

// If the tree row on that screen row is empty: shows its banner and, unless
// the board is only being redrawn, awards its bonus, free hand and won hand.
void RowBonus(int screen_row);

}  // namespace vl
