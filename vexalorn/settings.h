// The game's own lines of the configuration: 11 hands per day, 12 extra
// days, 13 the day of the month from which days ahead may be played.
#pragma once

#include <string>
#include <vector>

#include "krv_lib/door/setup_check.h"

namespace vl {

// Describes lines 11-13 to the door library: the set-up form's fields and
// the sysop's check of them. Once, at the start of a program that uses them.
void RegisterGameSettings();

// Reads lines 11-13 through the door library, once the start-up is done.
void ReadGameSettings();
// The settings of lines 11-13 as they stand (the first three of `lines`;
// lines missing count as empty), held to the game's limits.
void TakeGameSettings(const std::vector<std::string>& lines);
// For the sysop's check: each line as read, and the value the game uses
// where it differs.
std::vector<krv::CheckLine> CheckGameSettings(const std::vector<std::string>& lines);

}  // namespace vl
