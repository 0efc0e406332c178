// The month's player score file VEXALORN.DAT: one 83-byte record per caller.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "krv_lib/platform/files.h"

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
inline constexpr std::size_t kPlayerNameWidth = 30;

std::string EncodePlayerRecord(const PlayerRecord& record);  // exactly 83 bytes
PlayerRecord DecodePlayerRecord(std::string_view bytes);     // 83 bytes in

// A stored record's fields read in place, for passes over the whole file.
std::string_view StoredName(std::string_view record);  // the 30-byte field, padding kept
std::int32_t StoredScore(std::string_view record);

// A name as records are matched on it: cut to the field's width, without
// trailing spaces, letter case and control bytes folded as callers' names
// are, so a record stored before names were cleaned still finds its caller.
class NameKey {
 public:
  explicit NameKey(std::string_view name);
  bool Matches(std::string_view stored_name) const;  // no allocation
  const std::string& text() const { return key_; }

 private:
  std::string key_;
};

std::string PlayerFileName();  // base name + ".DAT"

void LoadRecord();
void SaveRecord();

// Runs `read` on the player file opened as every visit opens it (shared in
// multi-node operation), and closes it again before returning.
void ReadPlayerFile(const std::function<void(krv::DataFile&)>& read);

// Every whole record of the file's bytes, in record order (an incomplete
// tail is not a record).
std::vector<PlayerRecord> DecodePlayerFile(std::string_view bytes);

// An open player file's whole records from record `first` on (numbered from
// 1), a block at a time, so a pass over a large file needs no more memory
// than a block. A file that ends or shrinks meanwhile simply ends the pass;
// an incomplete tail is not a record.
class PlayerFileBlocks {
 public:
  PlayerFileBlocks(krv::DataFile& file, int first);
  // The next block of whole records; empty at the end of the file.
  std::string_view Next();

 private:
  krv::DataFile& file_;
  std::int64_t offset_;
  std::string buffer_;
  bool ended_ = false;
};

// Hands each whole record of an open player file from record `first` on to
// `visit(record_bytes, number)`; stops early when `visit` returns false.
// Returns the number of the last record handed over (first - 1 for none).
template <typename Visit>
int ForEachPlayerRecord(krv::DataFile& file, int first, Visit&& visit) {
  PlayerFileBlocks blocks(file, first);
  int number = first - 1;
  for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
    for (std::size_t at = 0; at < block.size(); at += kPlayerRecordSize) {
      ++number;
      if (!visit(block.substr(at, kPlayerRecordSize), number)) return number;
    }
  }
  return number;
}

}  // namespace vl
