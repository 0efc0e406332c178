// The month's player score file VEXALORN.DAT: one 83-byte record per caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct PlayerRecord {
  std::string PlayerName;  // 30 bytes on disk, space padded
  std::int32_t ScoreTotal = 0;
  std::int16_t DaysPlayed = 0;
  std::int16_t HandsWon = 0;
  std::int16_t HandsLeft = 0;
  std::int16_t FreeHandsWon = 0;
  std::string LastPlayed;  // 10 bytes, mm-dd-yyyy
  std::string DayMarks;    // 31 bytes, "O"/"X"
};

inline constexpr int kPlayerRecordSize = 83;

std::string EncodePlayerRecord(const PlayerRecord& record);  // exactly 83 bytes
PlayerRecord DecodePlayerRecord(const std::string& bytes);   // 83 bytes in

std::string PlayerFileName();  // FileBaseName + ".DAT"

void LoadRecord();
void SaveRecord();

// Every whole record of the file's bytes, in record order (an incomplete
// tail is not a record).
std::vector<PlayerRecord> DecodePlayerFile(std::string_view bytes);
// The whole player file in one read (shared open in multi-node operation);
// the file is closed again before this returns.
std::vector<PlayerRecord> ReadPlayerRecords();

// How the month's players rank: indexes into `players`, highest ScoreTotal
// first, equal totals in record order.
std::vector<std::size_t> RankOrder(const std::vector<PlayerRecord>& players);

}  // namespace vl
