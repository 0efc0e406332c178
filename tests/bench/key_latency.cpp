// How quickly the door answers a key during play: the caller on a pty moves
// the cursor with "6" and the time until the moved marker comes back is
// measured, one key at a time.
//
//   bench_key_latency [KEYS] [--pipes]     (default 500 keys, on a pty)
//
// --pipes puts the caller on a pipe pair instead, which shows how much of the
// tail is the pty's own delivery rather than the door.
//
// Exits 0 when the 99th percentile is under 1 ms.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Percentile(std::vector<double> sorted, double p) {
  const size_t rank = static_cast<size_t>(std::ceil(p * sorted.size()));
  return sorted[std::max<size_t>(rank, 1) - 1];
}

bool Fail(DoorProcess& door, const char* what) {
  std::fprintf(stderr, "%s:\n%s\n%s\n", what, door.screen().Dump().c_str(), door.errors().c_str());
  return false;
}

bool ReachBoard(DoorProcess& door) {
  if (!door.WaitForText("Press any key to continue...")) return Fail(door, "door did not start");
  if (!PressFor(door, " ", "M A I N   M E N U")) return Fail(door, "no main menu");
  if (!PressFor(door, "1", "] - Play Card")) return Fail(door, "no game board");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int keys = 500;
  bool pipes = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--pipes") pipes = true;
    else keys = std::atoi(argv[i]);
  }
  if (keys <= 0) {
    std::fprintf(stderr, "usage: %s [KEYS] [--pipes]\n", argv[0]);
    return 2;
  }

  DoorDir dir(StdioConfig());
  dir.Write("DOOR.SYS", DoorSys("Quick Caller", 60, true));
  DoorProcessOptions options;
  options.dir = dir.path;
  options.args = {"VEXALORN.CFG"};
  options.use_pty = !pipes;
  DoorProcess door(options);
  if (!ReachBoard(door)) return 2;

  std::vector<double> latencies;
  latencies.reserve(static_cast<size_t>(keys));
  int lost = 0;
  while (static_cast<int>(latencies.size()) < keys) {
    // A key sent before the door's next key wait begins is dropped by it,
    // so let the previous answer settle first (see support/typing.h).
    WaitUntilQuiet(door, 0.005);
    const size_t before = door.output().size();
    const double start = Now();
    door.Send("6");
    // The move ends with the marker written at the next card.
    const bool answered = door.WaitFor(
        [&](const CallerScreen&) { return door.output().find('>', before) != std::string::npos; },
        0.5);
    if (answered) {
      latencies.push_back(Now() - start);
    } else if (++lost > 10) {
      Fail(door, "the door stopped answering keys");
      return 2;
    }
  }
  door.HangUp();
  door.WaitExit(5);

  std::sort(latencies.begin(), latencies.end());
  const double p50 = Percentile(latencies, 0.50) * 1000;
  const double p99 = Percentile(latencies, 0.99) * 1000;
  const bool ok = p99 < 1.0;
  std::printf("cursor key round trip over %s, %d keys\n", pipes ? "pipes" : "a pty", keys);
  std::printf("  50th percentile: %.3f ms\n", p50);
  std::printf("  99th percentile: %.3f ms (target < 1 ms) %s\n", p99, ok ? "ok" : "MISSED");
  std::printf("  slowest:         %.3f ms\n", latencies.back() * 1000);
  if (lost > 0) std::printf("  keys dropped (sent too early, not timed): %d\n", lost);
  return ok ? 0 : 1;
}
