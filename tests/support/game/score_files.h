// Building and reading the score files in a test's current directory.
#pragma once

#include <string>
#include <vector>

#include "support/platform/files.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"

namespace score_files {

inline vl::PlayerRecord Player(const std::string& name, std::int32_t score, std::int16_t days = 1,
                               std::int16_t hands_won = 0, std::int16_t free_won = 0,
                               const std::string& last = "12-01-2026",
                               const std::string& marks = std::string(31, 'O')) {
  vl::PlayerRecord p;
  p.PlayerName = name;
  p.ScoreTotal = score;
  p.DaysPlayed = days;
  p.HandsWon = hands_won;
  p.FreeHandsWon = free_won;
  p.LastPlayed = last;
  p.DayMarks = marks;
  return p;
}

inline void WritePlayers(const std::vector<vl::PlayerRecord>& players) {
  std::string bytes;
  for (const auto& p : players) bytes += vl::EncodePlayerRecord(p);
  WriteFile("VEXALORN.DAT", bytes);
}

inline std::vector<vl::PlayerRecord> ReadPlayers() { return vl::DecodePlayerFile(ReadFile("VEXALORN.DAT")); }

inline vl::ChampionRecord Champion(const std::string& last_name, std::int32_t last_score,
                                   const std::string& rollover, const std::string& all_name,
                                   std::int32_t all_score, std::int16_t maintenance_day) {
  vl::ChampionRecord c;
  c.LastChampName = last_name;
  c.LastChampScore = last_score;
  c.RolloverDate = rollover;
  c.AllTimeName = all_name;
  c.AllTimeScore = all_score;
  c.MaintenanceDay = maintenance_day;
  return c;
}

inline void WriteChampion(const vl::ChampionRecord& c) { WriteFile("VEXALORN.CHP", vl::EncodeChampionRecord(c)); }
inline vl::ChampionRecord ReadChampion() { return vl::DecodeChampionRecord(ReadFile("VEXALORN.CHP")); }

// Text padded to a record field's width.
inline std::string Field(const std::string& text, std::size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

}  // namespace score_files
