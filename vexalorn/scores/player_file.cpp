#include "vexalorn/scores/player_file.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/text_helpers.h"
#include "session_state.h"
#include "vexalorn/scores/record_fields.h"

namespace vl {
namespace {

namespace rf = record_fields;

constexpr std::size_t kNameWidth = 30;

krv::Share EverydayShare() { return session.MultiNode ? krv::Share::kShared : krv::Share::kPlain; }

krv::DataFile OpenPlayerFile(krv::Share share) {
  return krv::DataFile::Open(PlayerFileName(), krv::OpenMode::kRandom, share);
}

void CloseFile(krv::DataFile& file) {
  file.Close();
  session.RetryCount = 0;
}

// The stored name is the caller's name cut to the field's width, so the
// caller's name is cut the same way before comparing; otherwise a caller
// with a longer name would get a fresh record (and a fresh day) every visit.
std::string NameKey(std::string_view name) {
  return krv::UpperCase(rf::TrimRight(name.substr(0, std::min(name.size(), kNameWidth))));
}

// Record number (from 1) of the first record holding the caller's name; 0
// when there is none.
int FindCaller(std::string_view bytes) {
  const std::string wanted = NameKey(session.UserName);
  const std::size_t count = bytes.size() / kPlayerRecordSize;
  for (std::size_t i = 0; i < count; ++i) {
    if (NameKey(bytes.substr(i * kPlayerRecordSize, kNameWidth)) == wanted) return static_cast<int>(i + 1);
  }
  return 0;
}

void WriteRecord(krv::DataFile& file, int number, const PlayerRecord& record) {
  file.WriteAt(static_cast<std::int64_t>(number - 1) * kPlayerRecordSize, EncodePlayerRecord(record));
}

// A count as its 16-bit field holds it. A count loaded near the top of the
// range (a damaged or edited file) and raised in play stays at the top
// instead of wrapping round to a negative one.
std::int16_t Counter16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

PlayerRecord NewCallerRecord(const std::string& today) {
  PlayerRecord record;
  record.PlayerName = session.UserName;
  record.LastPlayed = today;
  record.HandsLeft = static_cast<std::int16_t>(session.HandsPerDay);
  record.DayMarks = std::string(31, 'O');
  return record;
}

}  // namespace

std::string EncodePlayerRecord(const PlayerRecord& record) {
  std::string bytes(kPlayerRecordSize, ' ');
  rf::PutText(bytes, 0, kNameWidth, record.PlayerName);
  rf::PutInt32(bytes, 30, record.ScoreTotal);
  rf::PutInt16(bytes, 34, record.DaysPlayed);
  rf::PutInt16(bytes, 36, record.HandsWon);
  rf::PutInt16(bytes, 38, record.HandsLeft);
  rf::PutInt16(bytes, 40, record.FreeHandsWon);
  rf::PutText(bytes, 42, 10, record.LastPlayed);
  rf::PutText(bytes, 52, 31, record.DayMarks);
  return bytes;
}

PlayerRecord DecodePlayerRecord(const std::string& bytes) {
  PlayerRecord record;
  record.PlayerName = rf::GetText(bytes, 0, kNameWidth);
  record.ScoreTotal = rf::GetInt32(bytes, 30);
  record.DaysPlayed = rf::GetInt16(bytes, 34);
  record.HandsWon = rf::GetInt16(bytes, 36);
  record.HandsLeft = rf::GetInt16(bytes, 38);
  record.FreeHandsWon = rf::GetInt16(bytes, 40);
  record.LastPlayed = rf::GetText(bytes, 42, 10);
  record.DayMarks = rf::GetText(bytes, 52, 31);
  return record;
}

std::string PlayerFileName() { return session.FileBaseName + ".DAT"; }

std::vector<PlayerRecord> DecodePlayerFile(std::string_view bytes) {
  std::vector<PlayerRecord> players;
  const std::size_t count = bytes.size() / kPlayerRecordSize;
  players.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    players.push_back(DecodePlayerRecord(std::string(bytes.substr(i * kPlayerRecordSize, kPlayerRecordSize))));
  }
  return players;
}

std::vector<PlayerRecord> ReadPlayerRecords() {
  krv::DataFile file = OpenPlayerFile(EverydayShare());
  std::string bytes = file.ReadAll();
  CloseFile(file);
  return DecodePlayerFile(bytes);
}

std::vector<std::size_t> RankOrder(const std::vector<PlayerRecord>& players) {
  std::vector<std::size_t> order(players.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return players[a].ScoreTotal > players[b].ScoreTotal;
  });
  return order;
}

void LoadRecord() {
  const std::string today = krv::DateText();
  krv::DataFile file = OpenPlayerFile(EverydayShare());
  std::string bytes = file.ReadAll();
  int number = FindCaller(bytes);
  if (number == 0 && session.MultiNode) {
    // A new caller is appended. Another node may be appending at the same
    // moment, so take the file for ourselves until the record is written,
    // and look again: the lock may have been let go while waiting for it.
    file.LockExclusive();
    bytes = file.ReadAll();
    number = FindCaller(bytes);
  }

  PlayerRecord record;
  if (number > 0) {
    record = DecodePlayerRecord(bytes.substr(static_cast<std::size_t>(number - 1) * kPlayerRecordSize,
                                             kPlayerRecordSize));
    session.RecordNumber = number;
    session.ScoreTotal = record.ScoreTotal;
    session.DaysPlayed = record.DaysPlayed;
    session.HandsWon = record.HandsWon;
    session.FreeHandsWon = record.FreeHandsWon;
    session.LastPlayed = record.LastPlayed;
    session.DayMarks = record.DayMarks;
    session.HandsAllowed = record.HandsLeft;
  } else {
    // The first whole-record position after the last complete record; an
    // incomplete tail is overwritten.
    number = static_cast<int>(bytes.size() / kPlayerRecordSize) + 1;
    record = NewCallerRecord(today);
    session.RecordNumber = number;
    session.ScoreTotal = 0;
    session.DaysPlayed = 0;
    session.HandsWon = 0;
    session.FreeHandsWon = 0;
    session.LastPlayed.clear();
    session.DayMarks = record.DayMarks;
    session.HandsAllowed = session.HandsPerDay;
    WriteRecord(file, number, record);
    session.PlayAllowed = true;
  }

  const std::size_t today_mark = static_cast<std::size_t>(session.Today - 1);
  if (session.LastPlayed == today) {
    session.PlayAllowed = session.HandsAllowed != 0;
  } else if (session.DayMarks[today_mark] == 'X') {
    session.PlayAllowed = false;  // played ahead earlier this month
  } else {
    // The day is spent the moment it opens, even if the visit ends badly.
    session.DaysPlayed += 1;
    session.HandsAllowed = session.HandsPerDay;
    session.LastPlayed = today;
    session.DayMarks[today_mark] = 'X';
    record.DayMarks[today_mark] = 'X';
    session.PlayAllowed = true;
    WriteRecord(file, number, record);
  }
  CloseFile(file);

  session.MissedDays += static_cast<int>(
      std::count(session.DayMarks.begin(), session.DayMarks.begin() + session.Today, 'O'));
}

void SaveRecord() {
  if (session.RecordNumber < 1) return;
  PlayerRecord record;
  record.PlayerName = session.UserName;
  record.ScoreTotal = session.ScoreTotal;
  record.LastPlayed = session.LastPlayed;
  record.DaysPlayed = Counter16(session.DaysPlayed);
  record.HandsWon = Counter16(session.HandsWon);
  record.HandsLeft = Counter16(session.ExtraDaysPlayed > 0 ? 0 : session.HandsAllowed - session.HandNumber);
  record.FreeHandsWon = Counter16(session.FreeHandsWon);
  record.DayMarks = session.DayMarks;
  krv::DataFile file = OpenPlayerFile(EverydayShare());
  WriteRecord(file, session.RecordNumber, record);
  CloseFile(file);
}

}  // namespace vl
