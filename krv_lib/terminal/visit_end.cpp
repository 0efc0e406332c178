#include "krv_lib/terminal/visit_end.h"

#include "krv_lib/platform/process_end.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/session_hooks.h"
#include "session_state.h"

namespace krv {

void ExitDoor(ExitReason reason) {
  NoteExitReason(reason);
  if (Hooks().ExitDoor) Hooks().ExitDoor(reason);
  // Either no program installed its own ending, or it came back: the visit
  // must still end.
  CloseLineAndEnd();
}

void NoteExitReason(ExitReason reason) { session.ExitReason = reason; }

void CloseLineAndEnd() {
  if (session.LineOpen) {
    CloseLine();
    session.LineOpen = false;
  }
  EndProcess();
}

}  // namespace krv
