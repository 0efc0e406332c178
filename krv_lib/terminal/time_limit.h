// The visit's time limit: minutes left, the time box on the game's board,
// the warning when little is left, the sysop's F1/F2, and the end of the
// visit when the time is up.
#pragma once

namespace krv {

// Starts the visit's clock with the minutes the caller has (at most 99; the
// value is held to that): five seconds short of them, and a multi-node visit
// cut to end at 23:59:55, before the next day's maintenance of the shared
// files (AdjustedMinutes then says how many minutes are left).
void StartTimeLimit(int& minutes);
enum class TimeCheck {
  kWhenMinutesChange = 0,  // nothing to do while the minutes left stay
  kForced = 1,             // shown again all the same
};

// Works out the minutes left; when they changed (or the check is forced)
// shows them on the status line and the board's time box, and ends the
// visit once the time is up (in the game; during start-up only the reason is
// noted).
void CheckTimeLimit(TimeCheck check);
// Seconds until the next moment a time check can change what is shown
// (the next whole minute of MinutesLeft); the input wait sleeps until then.
double SecondsUntilNextMinuteChange();
// The warning on the board's panel, once few minutes are left.
void ShowTimeWarning();
// The sysop's F1 and F2: a minute more or less, within their limits.
void TimeUp();
void TimeDown();

}  // namespace krv
