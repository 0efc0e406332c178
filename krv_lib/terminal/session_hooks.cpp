#include "krv_lib/terminal/session_hooks.h"

#include "krv_lib/terminal/session_watch.h"

namespace krv {

SessionHooks& Hooks() {
  static SessionHooks hooks;
  return hooks;
}

void ExitDoor() {
  if (Hooks().ExitDoor) Hooks().ExitDoor();
  // Either no program installed its own ending, or it came back: the visit
  // must still end.
  CloseLineAndEnd();
}

}  // namespace krv
