// Shared steps of the end-to-end visits: a door directory for a caller on
// stdin/stdout with a DOOR.SYS, a pinned calendar date, and the walk from the
// start-up screens to the main menu.
#pragma once

#include <map>
#include <string>

#include "support/door_process.h"
#include "support/typing.h"

namespace e2e {

inline constexpr char kMenuTitle[] = "M A I N   M E N U";

// Environment that pins the door's clock to `when` (it runs on from there),
// through libfaketime.
std::map<std::string, std::string> FixedDate(const std::string& when = "2026-12-12 12:00:00");

// DOOR.SYS for JOHN SMITH with 60 minutes; with `with_art` the repository's
// instructions and opening screens are copied in as well.
void PrepareDoorDir(const DoorDir& dir, bool colour, bool with_art = false);

DoorProcessOptions CallerOptions(const DoorDir& dir, bool use_pty = false);

// Answers the start-up screens (the colour caller's key wait, or "M" at the
// display-mode question), skips an opening screen, and waits for the menu.
bool ReachMenu(DoorProcess& door, bool colour);

// The caller's screen and the door's stderr, for failure messages.
std::string Explain(DoorProcess& door);

// The log's last line, without its CR LF.
std::string LastLogLine(const DoorDir& dir);

}  // namespace e2e
