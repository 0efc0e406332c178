#include "krv_lib/terminal/carrier_watch.h"

#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

bool CallerGone() {
  return HangupSignalled() || (visit.LineOpen && !visit.LocalMode && CarrierLost());
}

void CheckCarrier() {
  if (!visit.LineOpen || visit.LocalMode) return;
  // A hang-up signal from the BBS means the same as a dropped carrier.
  if (!CarrierLost() && !HangupSignalled()) return;
  MakeVisitLocal();
  Screen().SetWindow(1, 25);
  PutText(1, 1, kClearScreen, kBlack, LineEnd::kNone);
  PutAt(23, 1, kLightRed, kBlack, "Carrier Dropped !!!");
  ExitDoor(ExitReason::kCarrierDropped);
}

void CheckHangup() {
  // A local game whose keyboard has ended (stdin at its end, the terminal
  // closed) can only wait out the idle limit: it ends as a hang-up does.
  bool keyboard_gone = visit.LocalMode && !visit.LineOpen && LocalKeyboardGone();
  if (!HangupSignalled() && !keyboard_gone) return;
  if (!visit.LocalMode && visit.LineOpen) {
    CheckCarrier();
    return;
  }
  // Told to hang up with nobody on the line (a local session's terminal
  // closed, or the process is being stopped): no key can come any more.
  if (visit.ExitReason != ExitReason::kNone) CloseLineAndEnd();  // already on the way out
  ExitDoor(ExitReason::kCarrierDropped);
}

}  // namespace krv
