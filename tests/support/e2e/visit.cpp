#include "support/e2e/visit.h"

#include "support/platform/files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace e2e {
namespace {

std::string FakeTimeLibrary() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

}  // namespace

std::map<std::string, std::string> FixedDate(const std::string& when) {
  const std::string library = FakeTimeLibrary();
  if (library.empty()) {
    ADD_FAILURE() << "libfaketime not found (Debian package faketime)";
    return {};
  }
  return {{"FAKETIME", "@" + when}, {"LD_PRELOAD", library}};
}

void PrepareDoorDir(const DoorDir& dir, bool colour, bool with_art) {
  dir.Write("DOOR.SYS", DoorSys("John Smith", 60, colour));
  if (!with_art) return;
  for (const char* name : {"VEXALORN.HPS", "VEXALORN.ANS", "VEXALORN.ASC"})
    dir.Write(name, ReadFile(std::string(VL_SOURCE_DIR) + "/door_dir/" + name));
}

DoorProcessOptions CallerOptions(const DoorDir& dir, bool use_pty) {
  DoorProcessOptions options;
  options.dir = dir.path;
  options.args = {"VEXALORN.CFG"};
  options.use_pty = use_pty;
  options.env = FixedDate();
  return options;
}

bool ReachMenu(DoorProcess& door, bool colour) {
  const std::string prompt =
      colour ? "Press any key to continue..." : "Select to match your monitor & system:";
  if (!door.WaitForText(prompt)) return false;
  // After the start-up screens comes the opening screen when there is one;
  // "S" there stops it and its pause, and is ignored by the menu.
  // The box goes out row by row: "Choose Option" on its second-last row
  // means the caller has all of it but the closing rule.
  return Press(door, colour ? " " : "M", [](const CallerScreen& s) {
           return s.Dump().find("a tree solitaire") != std::string::npos ||
                  s.Dump().find(kMenuTitle) != std::string::npos;
         }) &&
         (door.screen().Dump().find(kMenuTitle) != std::string::npos ||
          PressFor(door, "S", kMenuTitle)) &&
         door.WaitForText("Choose Option");
}

std::string Explain(DoorProcess& door) {
  return "caller's screen:\n" + door.screen().Dump() + "\ndoor's stderr:\n" + door.errors();
}

std::string LastLogLine(const DoorDir& dir) {
  std::string log = dir.Read("VEXALORN.LOG");
  if (log.size() >= 2 && log.substr(log.size() - 2) == "\r\n") log.resize(log.size() - 2);
  const size_t start = log.rfind("\r\n");
  return start == std::string::npos ? log : log.substr(start + 2);
}

int RankAt(const CallerScreen& screen, int row, int col) {
  const std::string top = screen.Text(row, col, 2);
  switch (top[0]) {
    case 'A': return 1;
    case 'J': return 11;
    case 'Q': return 12;
    case 'K': return 13;
    case '1': return 10;
    default: return std::isdigit(static_cast<unsigned char>(top[0])) ? top[0] - '0' : 0;
  }
}

bool FitsPile(int card, int pile) {
  if (pile == 1) return card == 2 || card == 13;
  if (pile == 13) return card == 1 || card == 12;
  return card == pile + 1 || card == pile - 1;
}

int FindPlayableBottomCard(DoorProcess& door) {
  for (int turns = 0; turns <= 23; ++turns) {
    const int pile = RankAt(door.screen(), kPileRow, kPileCol);
    for (int k = 0; k < 7; ++k)
      if (FitsPile(RankAt(door.screen(), kBottomRow, BottomCardCol(k)), pile)) return k;
    const std::string left = door.screen().Text(21, 9, 2);
    if (!Press(door, "\r", [&](const CallerScreen& s) { return s.Text(21, 9, 2) != left; }))
      return -1;
  }
  return -1;
}

bool ScoreFirstCard(DoorProcess& door, int& played) {
  played = FindPlayableBottomCard(door);
  if (played < 0) return false;
  for (int step = 1; step <= played; ++step) {
    if (!Press(door, "6", [&](const CallerScreen& s) {
          return s.Text(kBottomRow, BottomCardCol(step) - 1, 1) == ">";
        }))
      return false;
  }
  return Press(door, " ", [](const CallerScreen& s) {
    return s.Text(11, 14, 16) == std::string(13, ' ') + "100";
  });
}

}  // namespace e2e
