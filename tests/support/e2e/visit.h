// Shared steps of the end-to-end visits: a door directory for a caller on
// stdin/stdout with a DOOR.SYS, a pinned calendar date, and the walk from the
// start-up screens to the main menu.
#pragma once

#include <map>
#include <string>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"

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

// The board as the caller sees it during a hand.
inline constexpr int kPileRow = 18, kPileCol = 20;
inline constexpr int kBottomRow = 19;
inline constexpr int BottomCardCol(int k) { return 35 + 6 * k; }  // k = 0..6, left to right

// Rank of the card whose top line starts at (row, col): 1 ace .. 13 king, 0
// for no card.
int RankAt(const CallerScreen& screen, int row, int col);
// A card goes onto the pile one rank up or down, ace and king neighbours.
bool FitsPile(int card, int pile);
// Turns stock cards until a bottom-row card fits the pile; its index, or -1.
int FindPlayableBottomCard(DoorProcess& door);
// The first card of a fresh hand: finds one that fits, walks the cursor to
// it and plays it; true once the score box shows its 100 points.
bool ScoreFirstCard(DoorProcess& door, int& played);

}  // namespace e2e
