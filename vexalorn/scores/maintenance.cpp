#include "vexalorn/scores/maintenance.h"

#include <optional>
#include <vector>

#include "krv_lib/door/error_handler.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game_state.h"
#include "vexalorn/identity.h"
#include "vexalorn/scores/exit_door.h"
#include "vexalorn/scores/maintenance_lock.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/ranking.h"
#include "vexalorn/scores/record_fields.h"

namespace vl {
namespace {

namespace rf = record_fields;

// Seconds a node waits for another node's maintenance before it gives up.
constexpr int kLockWaitSeconds = 15;

krv::Share MaintenanceShare() { return krv::visit.MultiNode ? krv::Share::kExclusive : krv::Share::kPlain; }
krv::Share EverydayShare() { return krv::visit.MultiNode ? krv::Share::kShared : krv::Share::kPlain; }

// While a month roll-over is under way: the new champion record (see
// RollOverMonth).
std::string RollOverFileName() { return kIdentity.file_base_name + ".NEW"; }
// A champion file found damaged, kept for the sysop.
std::string DamagedChampionFileName() { return ChampionFileName() + ".BAD"; }

// The first bytes of a file, as many as a champion record has (fewer when
// the file is shorter).
std::string ReadRecordBytes(const std::string& path, krv::Share share) {
  krv::DataFile file = krv::DataFile::Open(path, krv::OpenMode::kInput, share);
  std::string bytes(kChampionRecordSize, '\0');
  bytes.resize(file.ReadUpTo(0, bytes.data(), bytes.size()));
  file.Close();
  return bytes;
}

// Written in place with one write and put on the disk: a kill leaves the
// old record or the new one, never part of each.
void WriteChampionRecord(std::string_view record) {
  krv::DataFile file = krv::DataFile::Open(ChampionFileName(), krv::OpenMode::kRandom, MaintenanceShare());
  file.WriteAt(0, record);
  file.Sync();
  file.Close();
}

ChampionRecord NewChampionRecord() {
  const std::string today = krv::DateText();
  ChampionRecord record;
  record.LastChampName = "No Champ";
  record.RolloverDate = today.substr(0, 2) + "-01-" + today.substr(6, 4);
  record.AllTimeName = "Nobody";
  record.MaintenanceDay = static_cast<std::int16_t>(game.Today);
  return record;
}

int MonthOf(const std::string& date) { return krv::LeadingNumber(date.substr(0, 2)); }

// The month's best player: the highest total, of equal totals the earliest
// record; nothing in a month nobody played.
std::optional<PlayerRecord> BestOfMonth(krv::DataFile& players) {
  std::vector<PlayerRecord> best = ReadBestRecords(players, 1);
  if (best.empty()) return std::nullopt;
  return best.front();
}

// Raises the all-time champion to the month's best when that beats it (an
// equal total never takes the title).
void DailyCheck(ChampionRecord& champion, const std::optional<PlayerRecord>& best) {
  if (!best || best->ScoreTotal <= champion.AllTimeScore) return;
  champion.AllTimeName = best->PlayerName;
  champion.AllTimeScore = best->ScoreTotal;
}

void NameLastMonthsChampion(ChampionRecord& champion, const std::optional<PlayerRecord>& best) {
  if (best) {
    champion.LastChampName = best->PlayerName;
    champion.LastChampScore = best->ScoreTotal;
    champion.LastChampHandsWon = best->HandsWon;
  } else {
    // Nobody played last month.
    champion.LastChampName = "No Champ";
    champion.LastChampScore = 0;
    champion.LastChampHandsWon = 0;
  }
  champion.RolloverDate = krv::DateText();
}

// The month's end changes two files, the champion record and the month's
// player file (deleted), which no single write can change together. A kill
// between the two must neither keep last month's scores in the table nor let
// the next start roll the month over again over the new month's first
// records. So the new champion record goes first, whole and on the disk,
// into the roll-over file; then the player file is deleted, then the
// champion file takes the record, and the roll-over file goes last. While
// the roll-over file stands no start gets past the maintenance, so no record
// of the new month exists yet; FinishRollOver carries an interrupted
// roll-over through to its end.
void CompleteRollOver(std::string_view record) {
  krv::DeleteFile(PlayerFileName());
  // On the disk before the champion record that says it was done.
  krv::SyncDirectoryOf(PlayerFileName());
  WriteChampionRecord(record);
}

void RollOverMonth(const ChampionRecord& champion) {
  const std::string record = EncodeChampionRecord(champion);
  krv::ReplaceFileContents(RollOverFileName(), record, MaintenanceShare());
  CompleteRollOver(record);
  krv::DeleteFile(RollOverFileName());
}

// A roll-over file holds a record the champion file does not: the kill came
// before the champion file took it, so the rest is done now (deleting a
// player file already deleted changes nothing). Holding the same record, the
// roll-over was done but for deleting this file. A roll-over file cut short
// was never acted on.
void FinishRollOver() {
  if (!krv::FileExists(RollOverFileName())) return;
  const std::string record = ReadRecordBytes(RollOverFileName(), MaintenanceShare());
  const std::string stored =
      krv::FileExists(ChampionFileName()) ? ReadRecordBytes(ChampionFileName(), MaintenanceShare()) : "";
  if (record.size() == kChampionRecordSize && stored != record) CompleteRollOver(record);
  krv::DeleteFile(RollOverFileName());
}

// The first start ever (or after the sysop deleted the champion file): a
// champion file for a new month and no scores.
void StartFirstMonth() {
  krv::DeleteFile(PlayerFileName());
  Champion() = NewChampionRecord();
  // Written whole through a rename, so no node ever finds a champion file
  // without its record.
  krv::ReplaceFileContents(ChampionFileName(), EncodeChampionRecord(Champion()), MaintenanceShare());
}

// A champion file too short to hold its record would stop every visit. It
// is kept beside for the sysop and started afresh like a missing one, but
// the month's scores stay: nobody asked for them to go, as deleting the
// champion file by hand does.
void ReplaceDamagedChampionFile(const std::string& damaged) {
  krv::ReplaceFileContents(DamagedChampionFileName(), damaged, krv::Share::kPlain);
  Champion() = NewChampionRecord();
  krv::ReplaceFileContents(ChampionFileName(), EncodeChampionRecord(Champion()), MaintenanceShare());
  krv::NoteMendedError(krv::error_code::kPastEndOfFile,
                       ChampionFileName() + " was shorter than its record; kept as " +
                           DamagedChampionFileName() + " and started anew");
}

// The day's first start, under the maintenance lock in multi-node operation:
// whatever an earlier start left unfinished, then the all-time check and, in
// a new month, the roll-over.
void MaintainScoreFiles() {
  FinishRollOver();
  if (!krv::FileExists(ChampionFileName())) {
    StartFirstMonth();
    return;
  }
  const std::string stored = ReadRecordBytes(ChampionFileName(), MaintenanceShare());
  const std::optional<ChampionRecord> whole = ChampionFromFile(stored);
  if (!whole) {
    ReplaceDamagedChampionFile(stored);
    return;
  }
  ChampionRecord champion = *whole;
  // Read afresh under the lock: another node may have finished today's
  // maintenance (and a roll-over) since this node first looked.
  if (champion.MaintenanceDay != game.Today) {
    // Held for the whole of it, so no late save lands between the pass that
    // judges the month and the month's end.
    krv::DataFile players = krv::DataFile::Open(PlayerFileName(), krv::OpenMode::kRandom, MaintenanceShare());
    const std::optional<PlayerRecord> best = BestOfMonth(players);
    DailyCheck(champion, best);
    champion.MaintenanceDay = static_cast<std::int16_t>(game.Today);
    if (MonthOf(champion.RolloverDate) != krv::MonthNumber()) {
      NameLastMonthsChampion(champion, best);
      RollOverMonth(champion);
    } else {
      WriteChampionRecord(EncodeChampionRecord(champion));
    }
    players.Close();
  }
  Champion() = champion;
}

// Nothing to do on this start: the champion file is whole, today's
// maintenance ran, and no roll-over was left unfinished.
bool MaintenanceDone() {
  if (krv::FileExists(RollOverFileName())) return false;
  const std::optional<ChampionRecord> champion = ReadChampionFile();
  if (!champion || champion->MaintenanceDay != game.Today) return false;
  Champion() = *champion;
  return true;
}

// Multi-node: waits while another node runs the maintenance. True when this
// node is to run it (it holds the lock), false when another node did it.
bool TakeTurnForMaintenance() {
  LockState state = TakeMaintenanceLock();
  if (state == LockState::kBusy) state = AwaitMaintenanceLock(kLockWaitSeconds);
  if (state == LockState::kBusy) {
    krv::CheckCarrier();  // a caller who hung up meanwhile leaves as one
    ExitDoor(krv::ExitReason::kMaintenanceLockTimedOut);
  }
  return state == LockState::kOurs;
}

}  // namespace

std::string EncodeChampionRecord(const ChampionRecord& record) {
  std::string bytes(kChampionRecordSize, ' ');
  rf::PutText(bytes, 0, 30, record.LastChampName);
  rf::PutInt32(bytes, 30, record.LastChampScore);
  rf::PutText(bytes, 34, 10, record.RolloverDate);
  rf::PutInt16(bytes, 44, record.LastChampHandsWon);
  rf::PutText(bytes, 46, 30, record.AllTimeName);
  rf::PutInt32(bytes, 76, record.AllTimeScore);
  rf::PutInt16(bytes, 80, record.MaintenanceDay);
  return bytes;
}

ChampionRecord DecodeChampionRecord(std::string_view bytes) {
  ChampionRecord record;
  record.LastChampName = rf::GetText(bytes, 0, 30);
  record.LastChampScore = rf::GetInt32(bytes, 30);
  record.RolloverDate = rf::GetText(bytes, 34, 10);
  record.LastChampHandsWon = rf::GetInt16(bytes, 44);
  record.AllTimeName = rf::GetText(bytes, 46, 30);
  record.AllTimeScore = rf::GetInt32(bytes, 76);
  record.MaintenanceDay = rf::GetInt16(bytes, 80);
  return record;
}

ChampionRecord& Champion() {
  static ChampionRecord record;
  return record;
}

std::string ChampionFileName() { return kIdentity.file_base_name + ".CHP"; }

std::optional<ChampionRecord> ChampionFromFile(std::string_view bytes) {
  if (bytes.size() < static_cast<std::size_t>(kChampionRecordSize)) return std::nullopt;
  return DecodeChampionRecord(bytes.substr(0, kChampionRecordSize));
}

std::optional<ChampionRecord> ReadChampionFile() {
  if (!krv::FileExists(ChampionFileName())) return std::nullopt;
  return ChampionFromFile(ReadRecordBytes(ChampionFileName(), EverydayShare()));
}

void DailyMaintenance() {
  game.Today = krv::DayOfMonth();
  game.PlayDay = game.Today;
  if (MaintenanceDone()) return;

  if (!krv::visit.MultiNode) {
    MaintainScoreFiles();
    krv::DeleteFile(MaintenanceLockFileName());  // left over from multi-node days
    return;
  }
  // Nodes starting together take turns, so a second node never redoes (or
  // undoes) what the first did: on installation day it would empty the
  // player file after the first node's caller got a record in it.
  if (!TakeTurnForMaintenance()) {
    // As the other node left it.
    Champion() = ReadChampionFile().value_or(NewChampionRecord());
    return;
  }
  MaintainScoreFiles();
  ReleaseMaintenanceLock();
}

}  // namespace vl
