#pragma once

#include <string>
#include <string_view>

namespace vl {

void ShowScoreCard(bool save_first);
// Ends the visit (a normal exit) through ExitDoor.
[[noreturn]] void GameOverScreen();

// A stored name as the score card and the bulletins show it: without its
// padding, control bytes replaced.
std::string ShownName(std::string_view stored_name);

// Start column of a champion line centred on 80 columns; `fixed_words` is
// the length of the line's own words (27 all-time, 30 last month's).
int ChampionLineColumn(std::string_view name, std::string_view score, int fixed_words);
inline constexpr int kAllTimeWords = 27;
inline constexpr int kLastMonthWords = 30;

}  // namespace vl
