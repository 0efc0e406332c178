#include "krv_lib/terminal/session_hooks.h"

namespace krv {
namespace {

int g_covering_screens = 0;

}  // namespace

SessionHooks& Hooks() {
  static SessionHooks hooks;
  return hooks;
}

bool BoardShown() { return g_covering_screens == 0 && Hooks().BoardShown && Hooks().BoardShown(); }

BoardCovered::BoardCovered() { ++g_covering_screens; }

BoardCovered::~BoardCovered() { --g_covering_screens; }

}  // namespace krv
