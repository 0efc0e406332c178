// Watching the visit: carrier, time limit, status line, time warning, the
// sysop's F1/F2/F10 actions, pauses, and the very end of the process.
#pragma once

namespace krv {

void CheckCarrier();
// For the idle waits: after a hang-up/terminate signal no key will come, so
// the visit ends (as a dropped line) instead of waiting on.
void CheckHangup();
void CheckTimeLimit(int forced);
void ShowTimeWarning();
void TimeUp();
void TimeDown();
[[noreturn]] void ForceBackToBBS();
void DrawStatusLine();
// breakable 1: a key from either side ends the wait and stays in InKey.
void Pause(double seconds, int breakable);
[[noreturn]] void CloseLineAndEnd();

// Acts on an extended local key's scan character (F1, F2, F7, F10) as the
// sysop-key table says; shared by the input layer's two key readers.
void HandleSysopKey(char scan);

// Seconds until the next moment a time check can change what is shown
// (the next whole minute of MinutesLeft); the input wait sleeps until then.
double SecondsUntilNextMinuteChange();

}  // namespace krv
