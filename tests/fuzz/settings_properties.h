// What the game makes of any text on its lines of the configuration (11-13):
// settings within its limits, and the extra days as line 12 begins. Shared by
// the configuration fuzz target and the randomized game test; returns a
// description of the first broken property, empty when all hold.
#pragma once

#include <string>
#include <vector>

#include "krv_lib/terminal/text_helpers.h"
#include "vexalorn/game_state.h"
#include "vexalorn/settings.h"

namespace settings_properties {

inline std::string CheckGameSettings(const std::vector<std::string>& program_lines) {
  vl::ResetGameState();
  vl::TakeGameSettings(program_lines);
  const vl::GameState& game = vl::game;
  if (game.HandsPerDay < 1 || game.HandsPerDay > 5) return "hands per day out of range";
  if (game.PlayAheadDay < 1 || game.PlayAheadDay > 31) return "play-ahead day out of range";
  const std::string extra = program_lines.size() > 1 ? program_lines[1] : std::string();
  if (game.MaxExtraDays != krv::LeadingNumber(extra)) return "extra days";
  return "";
}

}  // namespace settings_properties
