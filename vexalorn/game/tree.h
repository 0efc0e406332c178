// Where the 28 tree cards stand: tree row r (1 top .. 7 bottom) holds r
// cards; its k-th card has position r(r-1)/2 + k, its top line on screen row
// 1 + 3(r-1) and its left column at 53 - 3(r-1) + 6(k-1).
#pragma once

namespace vl {

inline constexpr int kTreeCards = 28;
inline constexpr int kTreeRows = 7;

constexpr int FirstPositionOfRow(int tree_row) { return tree_row * (tree_row - 1) / 2 + 1; }
constexpr int LastPositionOfRow(int tree_row) { return tree_row * (tree_row + 1) / 2; }

constexpr int TreeRowOf(int position) {
  int row = 1;
  while (LastPositionOfRow(row) < position) ++row;
  return row;
}

constexpr int ScreenRowOfTreeRow(int tree_row) { return 1 + 3 * (tree_row - 1); }
constexpr int TreeRowOfScreenRow(int screen_row) { return (screen_row - 1) / 3 + 1; }

constexpr int CardTopRow(int position) { return ScreenRowOfTreeRow(TreeRowOf(position)); }

constexpr int CardLeftColumn(int position) {
  const int row = TreeRowOf(position);
  const int k = position - FirstPositionOfRow(row) + 1;
  return 53 - 3 * (row - 1) + 6 * (k - 1);
}

}  // namespace vl
