// How much the door costs while a caller sits at the main menu doing
// nothing: CPU time and wake-ups over an idle period.
//
//   bench_idle_door [SECONDS]     (default 30)
//
// Exits 0 when both targets are met: under 0.01 CPU seconds per idle minute
// and under 0.1 wake-ups a second.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"

namespace {

struct Usage {
  double cpu_seconds = 0;
  long context_switches = 0;
};

// utime + stime of the whole process, and the context switches of all its
// threads (each one is a wake-up from a wait, or a preemption).
Usage Measure(pid_t pid) {
  Usage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the parenthesised command name; utime and stime are the
  // 14th and 15th fields of the line.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; rest >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) {
      stime = std::stol(field);
      break;
    }
  }
  usage.cpu_seconds = static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);

  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream status(tasks + "/" + entry->d_name + "/status");
      while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          usage.context_switches += std::stol(line.substr(line.find(':') + 1));
      }
    }
    closedir(dir);
  }
  return usage;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
    return 2;
  }

  DoorDir dir(StdioConfig());
  dir.Write("DOOR.SYS", DoorSys("Idle Caller", 60, true));
  DoorProcessOptions options;
  options.dir = dir.path;
  options.args = {"VEXALORN.CFG"};
  DoorProcess door(options);
  if (!door.WaitForText("Press any key to continue...")) {
    std::fprintf(stderr, "door did not start:\n%s\n%s\n", door.screen().Dump().c_str(),
                 door.errors().c_str());
    return 2;
  }
  if (!PressFor(door, " ", "M A I N   M E N U")) {
    std::fprintf(stderr, "no main menu:\n%s\n", door.screen().Dump().c_str());
    return 2;
  }
  door.Drain(0.5);  // let the menu settle

  const Usage before = Measure(door.pid());
  door.Drain(seconds);
  const Usage after = Measure(door.pid());
  door.HangUp();
  door.WaitExit(5);

  const double cpu = after.cpu_seconds - before.cpu_seconds;
  const double cpu_per_minute = cpu * 60.0 / seconds;
  const double wakeups = static_cast<double>(after.context_switches - before.context_switches) / seconds;
  const bool cpu_ok = cpu_per_minute < 0.01;
  const bool wake_ok = wakeups < 0.1;
  std::printf("idle at the main menu for %.1f s\n", seconds);
  std::printf("  CPU time:   %.3f s (%.4f s per idle minute; target < 0.01) %s\n", cpu,
              cpu_per_minute, cpu_ok ? "ok" : "MISSED");
  std::printf("  wake-ups:   %ld (%.3f a second; target < 0.1) %s\n",
              after.context_switches - before.context_switches, wakeups,
              wake_ok ? "ok" : "MISSED");
  return cpu_ok && wake_ok ? 0 : 1;
}
