// Shared steps of the end-to-end visits: a door directory for a caller on
// stdin/stdout with a DOOR.SYS, a pinned calendar date, and the walk from the
// start-up screens to the main menu.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "support/door_process.h"

namespace e2e {

inline constexpr char kMenuTitle[] = "M A I N   M E N U";

// Environment that pins the door's clock to `when` (it runs on from there),
// through libfaketime; empty when the library is not installed.
std::map<std::string, std::string> FixedDate(const std::string& when = "2026-12-12 12:00:00");
bool FixedDateAvailable();

// DOOR.SYS for JOHN SMITH with 60 minutes; with `with_art` the repository's
// instructions and opening screens are copied in as well.
void PrepareDoorDir(const DoorDir& dir, bool colour, bool with_art = false);

DoorProcessOptions CallerOptions(const DoorDir& dir, bool use_pty = false);

// Sends one key the way a person types it. The door empties its input when
// a key wait begins, so a key sent before that would be lost: wait until the
// door has gone quiet, send, and send again if `done` does not hold within
// four seconds (a shuffle alone pauses two).
void SendWhenQuiet(DoorProcess& door, std::string_view key);
bool Press(DoorProcess& door, std::string_view key,
           const std::function<bool(const CallerScreen&)>& done);
bool PressFor(DoorProcess& door, std::string_view key, std::string_view text);

// Answers the start-up screens (the colour caller's key wait, or "M" at the
// display-mode question), skips an opening screen, and waits for the menu.
bool ReachMenu(DoorProcess& door, bool colour);

// The caller's screen and the door's stderr, for failure messages.
std::string Explain(DoorProcess& door);

// The log's last line, without its CR LF.
std::string LastLogLine(const DoorDir& dir);

}  // namespace e2e
