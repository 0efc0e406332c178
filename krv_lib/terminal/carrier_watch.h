// Watching for the caller to go: a dropped line, or the BBS's hang-up
// signal, ends the visit.
#pragma once

namespace krv {

// Every output and input turn calls this: a caller who has gone ends the
// visit (exit reason "Carrier Dropped").
void CheckCarrier();
// For the idle waits: after a hang-up/terminate signal no key will come, so
// the visit ends (as a dropped line) instead of waiting on.
void CheckHangup();
// The caller has gone: a hang-up signal, or the line closed (seen through
// the waits' watch on it, or the line's own check).
bool CallerGone();

}  // namespace krv
