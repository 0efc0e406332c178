// Waiting a while on the door's side: a pause the caller may cut short, or
// one that sleeps through keys.
#pragma once

namespace krv {

enum class PauseKind {
  kSleepThroughKeys = 0,
  kKeyEndsIt = 1,  // a key from either side ends the wait and stays in InKey
};

// A caller who has gone ends any pause at once.
void Pause(double seconds, PauseKind kind);

}  // namespace krv
