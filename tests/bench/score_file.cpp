// The score files at the sizes a door may meet: by default 10,000, 100,000
// and 1,000,000 players. For each size it prints the time of every step that
// reads or writes the files (fastest and mean of a few runs, in this
// process, on real files), the real door's time from a key to the main menu
// and its peak memory over a visit that shows the score card, and, next to
// them, what one plain pass over the file costs here: the floor no step can
// go below. Then eight nodes of one multi-node directory take a new caller
// each at the same moment, and each node's time from the key to its menu
// is printed.
//
//   bench_score_file [PLAYERS...]
//
// Prints figures only; nothing here passes or fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/bulletins.h"
#include "vexalorn/scores/exit_door.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/ranking.h"

namespace {

constexpr int kRuns = 5;
constexpr int kDoorVisits = 3;
constexpr int kNodes = 8;
constexpr int kContentionPlayers = 10000;
constexpr char kMenu[] = "Choose Option";

using Clock = std::chrono::steady_clock;

// Where a reference pass leaves its result, so that it is not optimised away.
volatile std::int32_t g_kept = 0;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string NameOf(int i) { return "PLAYER NUMBER " + std::to_string(i); }

// A month's worth of play: scores with plenty of ties, everyone's day
// opened today so a returning caller writes nothing on arrival.
std::string PlayerFileBytes(int players) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(players) * vl::kPlayerRecordSize);
  vl::PlayerRecord p;
  p.LastPlayed = krv::DateText();
  p.HandsLeft = 3;
  p.DayMarks = std::string(31, 'X');
  for (int i = 1; i <= players; ++i) {
    p.PlayerName = NameOf(i);
    p.ScoreTotal = (i * 7919) % 250000;
    p.DaysPlayed = static_cast<std::int16_t>(i % 31);
    bytes += vl::EncodePlayerRecord(p);
  }
  return bytes;
}

// A champion file maintained on `day` of a month roll-over dated `rollover`.
std::string ChampionBytes(int day, const std::string& rollover) {
  return vl::EncodeChampionRecord({"LAST MONTH", 5000, rollover, 3, "EVER BEST", 99999,
                                   static_cast<std::int16_t>(day)});
}

std::string ThisMonthsFirst() {
  const std::string today = krv::DateText();
  return today.substr(0, 2) + "-01-" + today.substr(6, 4);
}

std::string LastMonthsFirst() {
  const int month = krv::MonthNumber() == 1 ? 12 : krv::MonthNumber() - 1;
  return (month < 10 ? "0" : "") + std::to_string(month) + "-01-" + krv::DateText().substr(6, 4);
}

int OtherDay() { return krv::DayOfMonth() == 1 ? 2 : 1; }

void Put(const std::string& path, const std::string& bytes) {
  krv::ReplaceFileContents(path, bytes, krv::Share::kPlain);
}

// Runs `step` kRuns times, after `prepare` each time (untimed), and prints
// the fastest and the mean run.
void Time(const char* what, const std::function<void()>& step, const std::function<void()>& prepare = [] {}) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    const auto start = Clock::now();
    step();
    ms.push_back(MsSince(start));
  }
  double mean = 0;
  for (double m : ms) mean += m;
  std::printf("  %-44s best %9.3f ms   mean %9.3f ms\n", what, *std::min_element(ms.begin(), ms.end()),
              mean / static_cast<double>(ms.size()));
}

// What the steps cannot beat: the file read once, and read once keeping
// the highest score, by plain reads into one buffer.
void PrintFloor(const std::string& path) {
  std::vector<char> buffer(1 << 20);
  auto pass = [&](bool find_maximum) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::int32_t best = INT32_MIN;
    std::size_t carried = 0;
    for (;;) {
      const ssize_t n = read(fd, buffer.data() + carried, buffer.size() - carried);
      if (n <= 0) break;
      const std::size_t have = carried + static_cast<std::size_t>(n);
      const std::size_t whole = have - have % vl::kPlayerRecordSize;
      if (find_maximum) {
        for (std::size_t at = 0; at < whole; at += vl::kPlayerRecordSize)
          best = std::max(best, vl::StoredScore(std::string_view(buffer.data() + at, vl::kPlayerRecordSize)));
      }
      carried = have - whole;
      std::copy(buffer.data() + whole, buffer.data() + have, buffer.data());
    }
    close(fd);
    g_kept = best;
  };
  Time("floor: one read of the file", [&] { pass(false); });
  Time("floor: one pass keeping the highest score", [&] { pass(true); });

  // What putting a record on the disk adds to writing it: the price of each
  // synced record and log entry of a visit.
  const std::string record(vl::kPlayerRecordSize, ' ');
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  Time("one record written, not synced", [&] {
    if (pwrite(fd, record.data(), record.size(), 0) != vl::kPlayerRecordSize) std::abort();
  });
  Time("one record written and synced", [&] {
    if (pwrite(fd, record.data(), record.size(), 0) != vl::kPlayerRecordSize) std::abort();
    fdatasync(fd);
  });
  close(fd);
}

void TimeSteps(int players, const std::string& dir) {
  const std::string bytes = PlayerFileBytes(players);
  const std::string dat = dir + "/VEXALORN.DAT", chp = dir + "/VEXALORN.CHP";
  Put(dat, bytes);
  Put(chp, ChampionBytes(krv::DayOfMonth(), ThisMonthsFirst()));
  PrintFloor(dat);
  Put(dat, bytes);

  auto restore = [&] {
    std::error_code missing;
    if (std::filesystem::file_size(dat, missing) != bytes.size()) Put(dat, bytes);
  };
  Time(
      "returning caller found (last record)",
      [&] {
        vl::LoadRecord();
        if (vl::game.RecordNumber != players) std::abort();
      },
      [&] { krv::visit.UserName = NameOf(players); });
  Time(
      "new caller appended",
      [&] {
        vl::LoadRecord();
        if (vl::game.RecordNumber != players + 1) std::abort();
      },
      [&] {
        restore();
        krv::visit.UserName = "A NEW CALLER";
      });
  restore();
  Time(
      "caller's record saved (written and synced)", [] { vl::SaveRecord(); },
      [&] {
        krv::visit.UserName = NameOf(players);
        vl::game.RecordNumber = players;
      });
  Time("daily check", [] { vl::DailyMaintenance(); },
       [&] { Put(chp, ChampionBytes(OtherDay(), ThisMonthsFirst())); });
  Time(
      "daily check with the month's roll-over", [] { vl::DailyMaintenance(); },
      [&] {
        restore();
        Put(chp, ChampionBytes(OtherDay(), LastMonthsFirst()));
      });
  restore();
  Put(chp, ChampionBytes(krv::DayOfMonth(), ThisMonthsFirst()));
  Time("score card: first page ranked", [] {
    if (vl::ReadRankPage(1, 10).records.size() != 10) std::abort();
  });
  Time("score card: a page halfway down", [&] {
    if (vl::ReadRankPage(static_cast<std::size_t>(players) / 2 + 1, 10).records.size() != 10) std::abort();
  });
  Time("bulletins written", [] { vl::WriteBulletins(); });
}

DoorProcessOptions NodeOptions(const DoorDir& dir, const std::string& config) {
  DoorProcessOptions options;
  options.dir = dir.path;
  options.args = {config};
  return options;
}

// The menu has reached the caller: looked for in the bytes as they come,
// which costs the measurement nothing, not on the rendered screen.
bool AtMenu(DoorProcess& door, double timeout) {
  return door.WaitFor([&](const CallerScreen&) { return door.output().find(kMenu) != std::string::npos; },
                      timeout);
}

// A start-up screen that waits for a key, and nothing more coming: a key
// sent now is read, not thrown away with what came before the wait.
bool ReadyForKey(DoorProcess& door) {
  if (!door.WaitForText("Press any key to continue...")) return false;
  WaitUntilQuiet(door);
  return true;
}

// The real door for the file's last player: time from the key to the menu,
// over a few visits; the last visit also shows the score card, so its peak
// memory covers the heaviest step.
void TimeDoorVisits(int players) {
  DoorDir dir(StdioConfig());
  dir.Write("DOOR.SYS", DoorSys(NameOf(players), 60, true));
  dir.Write("VEXALORN.DAT", PlayerFileBytes(players));
  dir.Write("VEXALORN.CHP", ChampionBytes(krv::DayOfMonth(), ThisMonthsFirst()));
  std::vector<double> ms;
  long peak_kb = 0;
  for (int visit = 1; visit <= kDoorVisits; ++visit) {
    DoorProcess door(NodeOptions(dir, "VEXALORN.CFG"));
    if (!ReadyForKey(door)) {
      std::printf("  the door did not start:\n%s\n", door.errors().c_str());
      return;
    }
    const auto start = Clock::now();
    door.Send(" ");
    if (!AtMenu(door, 10)) {
      std::printf("  no menu:\n%s\n", door.screen().Dump().c_str());
      return;
    }
    ms.push_back(MsSince(start));
    if (visit == kDoorVisits) {
      PressFor(door, "2", "]ontinue");
      PressFor(door, "A", kMenu);
    }
    door.HangUp();
    door.WaitExit(30);
    peak_kb = door.PeakMemoryKb();
  }
  double mean = 0;
  for (double m : ms) mean += m;
  std::printf("  %-44s best %9.3f ms   mean %9.3f ms\n", "door: key to menu, returning caller",
              *std::min_element(ms.begin(), ms.end()), mean / static_cast<double>(ms.size()));
  const double file_mb = players * static_cast<double>(vl::kPlayerRecordSize) / 1e6;
  const double peak_mb = static_cast<double>(peak_kb) * 1024.0 / 1e6;
  std::printf("  %-44s %.1f MB (%.2f times the file)\n", "door: peak memory, visit with score card", peak_mb,
              peak_mb / file_mb);
}

// Eight nodes of one directory, a new caller at each, keys sent together.
void TimeContention() {
  std::printf("\n%d nodes of one multi-node directory of %d players, a new caller at each,"
              " keys sent together:\n",
              kNodes, kContentionPlayers);
  DoorDir dir(StdioConfig({{2, "Y"}}));
  dir.Write("VEXALORN.DAT", PlayerFileBytes(kContentionPlayers));
  dir.Write("VEXALORN.CHP", ChampionBytes(krv::DayOfMonth(), ThisMonthsFirst()));
  std::vector<std::unique_ptr<DoorProcess>> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    const std::string sub = "node" + std::to_string(node);
    std::filesystem::create_directory(dir.path + "/" + sub);
    dir.Write(sub + "/DOOR.SYS", DoorSys("NEW CALLER " + std::to_string(node), 60, true));
    std::string config;
    for (const std::string& line : StdioConfig({{2, "Y"}, {6, sub + "/"}})) config += line + "\r\n";
    const std::string config_name = "NODE" + std::to_string(node) + ".CFG";
    dir.Write(config_name, config);
    nodes.push_back(std::make_unique<DoorProcess>(NodeOptions(dir, config_name)));
  }
  for (auto& node : nodes) {
    if (!ReadyForKey(*node)) {
      std::printf("  a node did not start:\n%s\n", node->errors().c_str());
      return;
    }
  }
  const auto start = Clock::now();
  for (auto& node : nodes) node->Send(" ");
  std::vector<double> ms(nodes.size(), -1);
  for (std::size_t done = 0; done < nodes.size();) {
    done = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (ms[i] < 0 && AtMenu(*nodes[i], 0.001)) ms[i] = MsSince(start);
      if (ms[i] >= 0) ++done;
    }
    if (MsSince(start) > 60000) break;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) std::printf("  node %zu: %9.1f ms\n", i + 1, ms[i]);
  std::printf("  all %d at the menu after %.1f ms\n", kNodes, *std::max_element(ms.begin(), ms.end()));
  for (auto& node : nodes) {
    node->HangUp();
    node->WaitExit(30);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  char dir_template[] = "/tmp/vl_bench_scores_XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  std::filesystem::current_path(dir);
  vl::game.HandsPerDay = 3;
  vl::game.Today = krv::DayOfMonth();
  krv::door.AnsiBulletinPath = dir + "/SCORES.ANS";
  krv::door.AsciiBulletinPath = dir + "/SCORES.ASC";

  for (int players : sizes) {
    std::printf("\n%d players (%.1f MB), %d runs each:\n", players,
                players * static_cast<double>(vl::kPlayerRecordSize) / 1e6, kRuns);
    TimeSteps(players, dir);
    TimeDoorVisits(players);
  }
  TimeContention();

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
