// Times the score file at the size of a busy board's month: 10,000 players.
// Builds the file, ranks it for the score card and for the bulletins, and
// loads the record of the last player (the longest name search).
//
//   bench_score_file [players]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/files.h"
#include "session_state.h"
#include "vexalorn/scores/exit_door.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"

namespace {

constexpr int kRuns = 5;

std::string NameOf(int i) { return "PLAYER NUMBER " + std::to_string(i); }

// Runs `step` kRuns times (after `prepare` each time, untimed) and prints the
// fastest and the mean run in milliseconds.
void Time(const char* what, const std::function<void()>& step, const std::function<void()>& prepare = [] {}) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= ms.size();
  std::printf("%-40s best %9.3f ms   mean %9.3f ms\n", what, *std::min_element(ms.begin(), ms.end()), mean);
}

}  // namespace

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::atoi(argv[1]) : 10000;
  char dir_template[] = "/tmp/vl_bench_scores_XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  std::filesystem::current_path(dir);

  session.HandsPerDay = 3;
  session.Today = krv::DayOfMonth();
  session.AnsiBulletinPath = dir + "/SCORES.ANS";
  session.AsciiBulletinPath = dir + "/SCORES.ASC";
  krv::ReplaceFileContents(vl::ChampionFileName(),
                           vl::EncodeChampionRecord({"LAST MONTH", 5000, "01-01-2000", 3, "EVER BEST", 99999, 0}),
                           krv::Share::kPlain);

  std::printf("score file of %d players (%d bytes), %d runs each\n", players, players * vl::kPlayerRecordSize, kRuns);

  Time("build the file", [&] {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(players) * vl::kPlayerRecordSize);
    for (int i = 1; i <= players; ++i) {
      vl::PlayerRecord p;
      p.PlayerName = NameOf(i);
      p.ScoreTotal = (i * 7919) % 250000;  // plenty of ties
      p.DaysPlayed = static_cast<std::int16_t>(i % 31);
      p.LastPlayed = krv::DateText();
      p.DayMarks = std::string(31, 'O');
      bytes += vl::EncodePlayerRecord(p);
    }
    krv::ReplaceFileContents(vl::PlayerFileName(), bytes, krv::Share::kPlain);
  });

  Time("rank for the score card", [] {
    auto all = vl::ReadPlayerRecords();
    auto order = vl::RankOrder(all);
    if (order.size() != all.size()) std::abort();
  });

  Time("rank and write both bulletins", [] { vl::WriteBulletins(); });

  const std::string original = [] {
    krv::DataFile f = krv::DataFile::Open(vl::PlayerFileName(), krv::OpenMode::kInput, krv::Share::kShared);
    return f.ReadAll();
  }();
  Time(
      "load the last player's record",
      [&] {
        vl::LoadRecord();
        if (session.RecordNumber != players) std::abort();
      },
      [&] {
        // Each run finds the record as it was (the day not yet opened).
        krv::ReplaceFileContents(vl::PlayerFileName(), original, krv::Share::kPlain);
        session.UserName = NameOf(players);
        session.MissedDays = 0;
      });

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
