// The sysop's status line, rows 24-25 of the local screen: baud, title,
// minutes left, the caller's name and the sysop's keys. The caller never
// sees it.
#pragma once

namespace krv {

// Clears the local screen and draws the status line (the minutes from
// SecondsLeft); the window is then rows 1-23 with the cursor home.
void DrawStatusLine();
// Rewrites the minutes left on the status line; the local screen's colours
// are put back and its window is rows 1-23 again (the cursor is left at the
// status line).
void ShowStatusMinutes(int minutes);

}  // namespace krv
