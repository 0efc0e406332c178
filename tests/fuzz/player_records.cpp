// libFuzzer: any bytes as the month's player score file. The reader gives
// one record per whole record of the file (an incomplete tail is none), each
// record as its own bytes read alone give it, a record written back reads
// the same, and the ranking is the records in order of their totals.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/require.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/ranking.h"

namespace {

void Require(bool holds, std::string_view property) { fuzz::Require(holds, "player records", property); }

bool Same(const vl::PlayerRecord& a, const vl::PlayerRecord& b) {
  return a.PlayerName == b.PlayerName && a.ScoreTotal == b.ScoreTotal && a.DaysPlayed == b.DaysPlayed &&
         a.HandsWon == b.HandsWon && a.HandsLeft == b.HandsLeft && a.FreeHandsWon == b.FreeHandsWon &&
         a.LastPlayed == b.LastPlayed && a.DayMarks == b.DayMarks;
}

void CheckRanking(const std::vector<vl::PlayerRecord>& players) {
  const std::vector<std::size_t> order = vl::RankOrder(players);
  Require(order.size() == players.size(), "ranking of the wrong length");
  std::vector<bool> ranked(players.size(), false);
  for (std::size_t place = 0; place < order.size(); ++place) {
    Require(order[place] < players.size() && !ranked[order[place]], "ranking is not each record once");
    ranked[order[place]] = true;
    if (place == 0) continue;
    const vl::PlayerRecord& above = players[order[place - 1]];
    const vl::PlayerRecord& below = players[order[place]];
    Require(above.ScoreTotal > below.ScoreTotal ||
                (above.ScoreTotal == below.ScoreTotal && order[place - 1] < order[place]),
            "ranking not by total, equal totals in record order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<vl::PlayerRecord> players = vl::DecodePlayerFile(bytes);
  Require(players.size() == size / vl::kPlayerRecordSize, "not one record per whole record");
  for (std::size_t i = 0; i < players.size(); ++i) {
    const std::string stored(bytes.substr(i * vl::kPlayerRecordSize, vl::kPlayerRecordSize));
    Require(Same(players[i], vl::DecodePlayerRecord(stored)), "a record read differently in the file");
    const std::string written = vl::EncodePlayerRecord(players[i]);
    Require(written.size() == vl::kPlayerRecordSize, "a record written at the wrong length");
    Require(Same(vl::DecodePlayerRecord(written), players[i]), "a record written back reads differently");
  }
  CheckRanking(players);
  return 0;
}
