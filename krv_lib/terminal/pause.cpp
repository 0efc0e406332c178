#include "krv_lib/terminal/pause.h"

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/input.h"

namespace krv {

void Pause(double seconds, PauseKind kind) {
  const bool breakable = kind == PauseKind::kKeyEndsIt;
  if (breakable) ClearReceiveBuffer();
  const double start = DayClock();
  for (;;) {
    double remaining = seconds - SecondsPassedSince(start);
    // A hang-up cuts every pause short: the visit is about to end.
    if (remaining <= 0 || CallerGone()) return;
    if (breakable) {
      if (!PollKeys().empty()) return;
      WaitForInput(remaining);
    } else if (SleepFor(remaining)) {
      return;
    }
  }
}

}  // namespace krv
