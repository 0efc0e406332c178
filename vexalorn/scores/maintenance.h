// Daily maintenance, the champion file VEXALORN.CHP and the multi-node lock
// file VEXALORN.TMP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

struct ChampionRecord {
  std::string LastChampName;  // 30 bytes
  std::int32_t LastChampScore = 0;
  std::string RolloverDate;  // 10 bytes
  std::int16_t LastChampHandsWon = 0;
  std::string AllTimeName;  // 30 bytes
  std::int32_t AllTimeScore = 0;
  std::int16_t MaintenanceDay = 0;
};

inline constexpr int kChampionRecordSize = 82;

std::string EncodeChampionRecord(const ChampionRecord& record);  // exactly 82 bytes
ChampionRecord DecodeChampionRecord(std::string_view bytes);  // 82 bytes in

// The champion record as DailyMaintenance last read or wrote it.
ChampionRecord& Champion();

std::string ChampionFileName();  // base name + ".CHP"
// The record of a champion file's bytes; nothing when they are too few to
// hold it (a damaged file).
std::optional<ChampionRecord> ChampionFromFile(std::string_view bytes);
// Reads record 1 of the champion file (shared open in multi-node
// operation); nothing when the file is missing or damaged.
std::optional<ChampionRecord> ReadChampionFile();

void DailyMaintenance();

}  // namespace vl
