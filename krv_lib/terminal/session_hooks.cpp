#include "krv_lib/terminal/session_hooks.h"

namespace krv {

SessionHooks& Hooks() {
  static SessionHooks hooks;
  return hooks;
}

}  // namespace krv
