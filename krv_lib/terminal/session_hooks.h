// Calls from the door library up into the program that uses it. The library
// knows nothing of the card game; where it must end a visit or touch the
// game's board, the game installs these at start-up.
#pragma once

#include <functional>

#include "krv_lib/platform/colour.h"
#include "krv_lib/terminal/exit_reason.h"

namespace krv {

// Where the program's board shows the minutes spent (time in) and left
// (time out), and in which colours.
struct TimeBoxPlace {
  int in_row, in_col;
  int out_row, out_col;
  Colour fg, bg;
};

struct SessionHooks {
  std::function<void(ExitReason)> ExitDoor;  // ends the visit for that reason
  std::function<void()> ClearPanel;     // blanks the panel's message rows
  std::function<void()> ShowHelpPanel;  // redraws the command help there
  // Appends the activity-log entry for a reason; the door's start-up installs
  // it (the terminal layer must not depend on the door's log itself).
  std::function<void(ExitReason)> WriteLog;
  // Whether the program's board is on the screen: only then is its time box
  // kept up to date, the time warning shown on its panel, and the sysop's
  // F1, F2 and F7 taken. No board without it.
  std::function<bool()> BoardShown;
  TimeBoxPlace TimeBox{};
};

SessionHooks& Hooks();

// The program's board as the library sees it: shown by the program, and not
// covered by one of the library's own screens.
bool BoardShown();

// While one lives, one of the library's own screens (the chat, the
// instructions) covers the program's board.
class BoardCovered {
 public:
  BoardCovered();
  ~BoardCovered();
  BoardCovered(const BoardCovered&) = delete;
  BoardCovered& operator=(const BoardCovered&) = delete;
};

}  // namespace krv
