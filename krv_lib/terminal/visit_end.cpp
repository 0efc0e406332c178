#include "krv_lib/terminal/visit_end.h"

#include "krv_lib/platform/process_end.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

void ExitDoor(ExitReason reason) {
  NoteExitReason(reason);
  if (Hooks().ExitDoor) Hooks().ExitDoor(reason);
  // Either no program installed its own ending, or it came back: the visit
  // must still end.
  CloseLineAndEnd();
}

void NoteExitReason(ExitReason reason) { visit.ExitReason = reason; }

void CloseLineAndEnd() {
  CloseLine();
  EndProcess();
}

}  // namespace krv
