#include "krv_lib/terminal/sysop_keys.h"

#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/chat.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/time_limit.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

void ForceBackToBBS() {
  PutText(-1, -1, kKeep, kBlack, LineEnd::kNone);
  PutText(-1, -1, kClearScreen, kKeep, LineEnd::kNone);
  PutAt(1, 1, kLightRed, kBlack, "Sysop forcing you back to BBS.....");
  // Nothing of the door stays open between operations; only the colours
  // need putting back for whatever runs in this console next.
  Screen().SetColours(kGrey, kBlack);
  NoteExitReason(ExitReason::kSysopForcedOff);
  if (Hooks().WriteLog) Hooks().WriteLog(ExitReason::kSysopForcedOff);
  CloseLineAndEnd();
}

void HandleSysopKey(char scan) {
  switch (scan) {
    case kF1:
      if (BoardShown()) TimeUp();
      break;
    case kF2:
      if (BoardShown()) TimeDown();
      break;
    case kF7:
      if (BoardShown()) {
        visit.ChatEnded = true;
        SplitScreenChat();
      }
      break;
    case kF10:
      ForceBackToBBS();
    default:
      break;
  }
}

}  // namespace krv
