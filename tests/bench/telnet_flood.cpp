// What a telnet client flooding the door costs it: a caller handed over by
// DOOR32.SYS on a socket sends option requests without end, then a
// subnegotiation that never ends, while the door sits at the main menu.
// Prints how fast the door takes them in, how much its resident memory
// moved, and how soon it answers the next key.
//
//   bench_telnet_flood [MEGABYTES]     (default 64, of each kind)
//
// Exits 0 when the door's memory grew by less than 1 MB and it answered.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"

namespace {

constexpr int kHandle = 5;
const std::string kIac = "\xff";

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Sends `megabytes` of `pattern` repeated; the seconds it took the door to
// take them in.
double Flood(DoorProcess& door, const std::string& pattern, int megabytes) {
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += pattern;
  const double start = Now();
  for (int mb = 0; mb < megabytes; ++mb) door.Send(chunk);
  return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 64;
  if (megabytes <= 0) {
    std::fprintf(stderr, "usage: %s [MEGABYTES]\n", argv[0]);
    return 2;
  }
  DoorDir dir(StdioConfig({{5, "DOOR32.SYS"}}));
  dir.Write("DOOR32.SYS", "2\r\n" + std::to_string(kHandle) +
                              "\r\n57600\r\nBench BBS\r\n1\r\nFlood Caller\r\n\r\n10\r\n60\r\n1\r\n1\r\n");
  DoorProcessOptions options;
  options.dir = dir.path;
  options.args = {"VEXALORN.CFG"};
  options.caller_socket_fd = kHandle;
  DoorProcess door(options);
  if (!door.WaitForText("Press any key to continue...") || !PressFor(door, " ", "M A I N   M E N U")) {
    std::fprintf(stderr, "no main menu:\n%s\n%s\n", door.screen().Dump().c_str(),
                 door.errors().c_str());
    return 2;
  }
  door.Drain(0.5);

  const long start_kb = ResidentKb(door.pid());
  // DO TIMING-MARK and WILL LINEMODE: both refused, so every pair owes an
  // answer the client never reads.
  const double requests_s = Flood(door, kIac + "\xfd\x06" + kIac + "\xfb\x22", megabytes);
  door.Drain(0.2);
  const long after_requests_kb = ResidentKb(door.pid());
  door.Send(kIac + "\xfa\x18");  // SB TERMINAL-TYPE, and then no SE
  const double sub_s = Flood(door, "x", megabytes);
  door.Drain(0.2);
  const long after_sub_kb = ResidentKb(door.pid());
  door.Send(kIac + "\xf0");

  const double key_at = Now();
  const bool answered = PressFor(door, "1", "] - Play Card");
  const double answer_s = Now() - key_at;
  door.HangUp();
  door.WaitExit(5);

  const long growth_kb = after_sub_kb - start_kb;
  const bool memory_ok = growth_kb < 1024;
  std::printf("telnet flood at the main menu, %d MB of each kind\n", megabytes);
  std::printf("  option requests:       %.2f s (%.0f MB/s), resident %+ld kB\n", requests_s,
              megabytes / requests_s, after_requests_kb - start_kb);
  std::printf("  endless subnegotiation: %.2f s (%.0f MB/s), resident %+ld kB\n", sub_s,
              megabytes / sub_s, after_sub_kb - after_requests_kb);
  std::printf("  memory growth in all:  %+ld kB (target < 1024) %s\n", growth_kb,
              memory_ok ? "ok" : "MISSED");
  std::printf("  next key answered:     %s in %.3f s (dealing a hand pauses 2 s of its own)\n",
              answered ? "yes" : "NO", answer_s);
  return memory_ok && answered ? 0 : 1;
}
