#include "vexalorn/scores/player_file.h"

#include <algorithm>
#include <limits>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/cp437.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game_state.h"
#include "vexalorn/identity.h"
#include "vexalorn/scores/record_fields.h"

namespace vl {
namespace {

namespace rf = record_fields;

// Records read at a time in a pass over the file: about 680 KB.
constexpr std::size_t kRecordsPerBlock = 8192;

krv::Share EverydayShare() { return krv::visit.MultiNode ? krv::Share::kShared : krv::Share::kPlain; }

krv::DataFile OpenPlayerFile(krv::Share share) {
  return krv::DataFile::Open(PlayerFileName(), krv::OpenMode::kRandom, share);
}

// A name byte as names are compared: a-z as upper case, a control byte as
// the caller's own name shows it.
constexpr std::array<char, 256> kFoldedByte = [] {
  std::array<char, 256> folded{};
  for (int b = 0; b < 256; ++b) {
    const char upper = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    folded[static_cast<std::size_t>(b)] =
        krv::IsTerminalControl(static_cast<std::uint8_t>(b)) ? krv::kControlStandIn : upper;
  }
  return folded;
}();

char Folded(char c) { return kFoldedByte[static_cast<unsigned char>(c)]; }

// The caller's record as a pass found it: its number (0: not there) and
// bytes, and the number of the last record the pass read.
struct Found {
  int number = 0;
  std::string record;
  int last = 0;
};

Found FindCaller(krv::DataFile& file, const NameKey& caller, int first) {
  Found found;
  found.last = ForEachPlayerRecord(file, first, [&](std::string_view record, int number) {
    if (!caller.Matches(StoredName(record))) return true;
    found.number = number;
    found.record.assign(record);
    return false;
  });
  return found;
}

// One write per record, put on the disk at once: a record half written, or
// lost in a power cut, would lose the caller's visit.
void WriteRecord(krv::DataFile& file, int number, const PlayerRecord& record) {
  file.WriteAt(static_cast<std::int64_t>(number - 1) * kPlayerRecordSize, EncodePlayerRecord(record));
  file.Sync();
}

// A count as its 16-bit field holds it. A count loaded near the top of the
// range (a damaged or edited file) and raised in play stays at the top
// instead of wrapping round to a negative one.
std::int16_t Counter16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

void TakeIntoGame(const PlayerRecord& record, int number) {
  game.RecordNumber = number;
  game.ScoreTotal = record.ScoreTotal;
  game.DaysPlayed = record.DaysPlayed;
  game.HandsWon = record.HandsWon;
  game.FreeHandsWon = record.FreeHandsWon;
  game.LastPlayed = record.LastPlayed;
  game.DayMarks = record.DayMarks;
  game.HandsAllowed = record.HandsLeft;
}

void StartNewCaller(int number) {
  game.RecordNumber = number;
  game.ScoreTotal = 0;
  game.DaysPlayed = 0;
  game.HandsWon = 0;
  game.FreeHandsWon = 0;
  game.LastPlayed.clear();
  game.DayMarks = std::string(31, 'O');
  game.HandsAllowed = game.HandsPerDay;
  game.PlayAllowed = true;
}

// The once-a-day rule; true when a day of play opened.
bool OpenTheDay(const std::string& today) {
  const std::size_t today_mark = static_cast<std::size_t>(game.Today - 1);
  if (game.LastPlayed == today) {
    game.PlayAllowed = game.HandsAllowed != 0;
    return false;
  }
  if (game.DayMarks[today_mark] == 'X') {
    game.PlayAllowed = false;  // played ahead earlier this month
    return false;
  }
  game.DaysPlayed += 1;
  game.HandsAllowed = game.HandsPerDay;
  game.LastPlayed = today;
  game.DayMarks[today_mark] = 'X';
  game.PlayAllowed = true;
  return true;
}

// The caller's record as the visit now stands.
PlayerRecord GameRecord() {
  PlayerRecord record;
  record.PlayerName = krv::visit.UserName;
  record.ScoreTotal = game.ScoreTotal;
  record.LastPlayed = game.LastPlayed;
  record.DaysPlayed = Counter16(game.DaysPlayed);
  record.HandsWon = Counter16(game.HandsWon);
  record.HandsLeft = Counter16(game.ExtraDaysPlayed > 0 ? 0 : game.HandsAllowed - game.HandNumber);
  record.FreeHandsWon = Counter16(game.FreeHandsWon);
  record.DayMarks = game.DayMarks;
  return record;
}

}  // namespace

std::string EncodePlayerRecord(const PlayerRecord& record) {
  std::string bytes(kPlayerRecordSize, ' ');
  rf::PutText(bytes, 0, kPlayerNameWidth, record.PlayerName);
  rf::PutInt32(bytes, 30, record.ScoreTotal);
  rf::PutInt16(bytes, 34, record.DaysPlayed);
  rf::PutInt16(bytes, 36, record.HandsWon);
  rf::PutInt16(bytes, 38, record.HandsLeft);
  rf::PutInt16(bytes, 40, record.FreeHandsWon);
  rf::PutText(bytes, 42, 10, record.LastPlayed);
  rf::PutText(bytes, 52, 31, record.DayMarks);
  return bytes;
}

PlayerRecord DecodePlayerRecord(std::string_view bytes) {
  PlayerRecord record;
  record.PlayerName = rf::GetText(bytes, 0, kPlayerNameWidth);
  record.ScoreTotal = rf::GetInt32(bytes, 30);
  record.DaysPlayed = rf::GetInt16(bytes, 34);
  record.HandsWon = rf::GetInt16(bytes, 36);
  record.HandsLeft = rf::GetInt16(bytes, 38);
  record.FreeHandsWon = rf::GetInt16(bytes, 40);
  record.LastPlayed = rf::GetText(bytes, 42, 10);
  record.DayMarks = rf::GetText(bytes, 52, 31);
  return record;
}

std::string_view StoredName(std::string_view record) { return record.substr(0, kPlayerNameWidth); }

std::int32_t StoredScore(std::string_view record) { return rf::GetInt32(record, 30); }

// The stored name is the caller's name cut to the field's width, so the
// caller's name is cut the same way; otherwise a caller with a longer name
// would get a fresh record (and a fresh day) every visit.
NameKey::NameKey(std::string_view name) {
  key_ = rf::TrimRight(name.substr(0, std::min(name.size(), kPlayerNameWidth)));
  for (char& c : key_) c = Folded(c);
}

bool NameKey::Matches(std::string_view stored_name) const {
  const std::size_t length = key_.size();
  if (stored_name.size() < length) return false;
  // Names of another length, the most common difference, fail on one byte
  // or two before the whole name is compared.
  if (stored_name.size() > length && stored_name[length] != ' ') return false;
  if (length > 0 && Folded(stored_name[length - 1]) != key_[length - 1]) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (Folded(stored_name[i]) != key_[i]) return false;
  return stored_name.find_first_not_of(' ', length) == std::string_view::npos;
}

std::string PlayerFileName() { return kIdentity.file_base_name + ".DAT"; }

std::vector<PlayerRecord> DecodePlayerFile(std::string_view bytes) {
  std::vector<PlayerRecord> players;
  const std::size_t count = bytes.size() / kPlayerRecordSize;
  players.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    players.push_back(DecodePlayerRecord(bytes.substr(i * kPlayerRecordSize, kPlayerRecordSize)));
  return players;
}

void ReadPlayerFile(const std::function<void(krv::DataFile&)>& read) {
  krv::DataFile file = OpenPlayerFile(EverydayShare());
  read(file);
  file.Close();
}

PlayerFileBlocks::PlayerFileBlocks(krv::DataFile& file, int first)
    : file_(file), offset_(static_cast<std::int64_t>(first - 1) * kPlayerRecordSize) {}

std::string_view PlayerFileBlocks::Next() {
  if (ended_) return {};
  buffer_.resize(kRecordsPerBlock * kPlayerRecordSize);
  const std::size_t got = file_.ReadUpTo(offset_, buffer_.data(), buffer_.size());
  ended_ = got < buffer_.size();
  const std::size_t whole = got - got % kPlayerRecordSize;
  offset_ += static_cast<std::int64_t>(whole);
  return std::string_view(buffer_).substr(0, whole);
}

void LoadRecord() {
  const std::string today = krv::DateText();
  const NameKey caller(krv::visit.UserName);
  krv::DataFile file = OpenPlayerFile(EverydayShare());
  Found found = FindCaller(file, caller, 1);
  if (found.number == 0 && krv::visit.MultiNode && !file.LockExclusive()) {
    // A new caller is appended under a write lock, so two nodes never take
    // the same number. Our read lock went while waiting for it: another node
    // may have appended meanwhile. Records never move, so only those after
    // the ones already read need reading.
    found = FindCaller(file, caller, found.last + 1);
  }

  const bool new_caller = found.number == 0;
  // A new record goes at the first whole-record position after the last
  // complete record; an incomplete tail is overwritten.
  const int number = new_caller ? found.last + 1 : found.number;
  if (new_caller) StartNewCaller(number);
  else TakeIntoGame(DecodePlayerRecord(found.record), number);
  // The day is spent the moment it opens, even if the visit ends badly. The
  // record then holds the caller as the visit stands, in one write: a kill
  // at any point leaves either no record (nor day) or the day opened, marked
  // and counted, and the caller may come back for its hands.
  if (OpenTheDay(today) || new_caller) WriteRecord(file, number, GameRecord());
  file.Close();

  game.MissedDays += static_cast<int>(
      std::count(game.DayMarks.begin(), game.DayMarks.begin() + game.Today, 'O'));
}

void SaveRecord() {
  if (game.RecordNumber < 1) return;
  krv::DataFile file = OpenPlayerFile(EverydayShare());
  WriteRecord(file, game.RecordNumber, GameRecord());
  file.Close();
}

}  // namespace vl
