#include "vexalorn/scores/exit_door.h"

#include <string>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/scores/bulletins.h"
#include "vexalorn/scores/maintenance_lock.h"
#include "vexalorn/scores/player_file.h"

namespace vl {

using enum krv::Colour;

namespace {

// Reasons that end a visit before or without play leave the records and
// bulletins as they are.
bool UpdatesRecords(krv::ExitReason reason) {
  using enum krv::ExitReason;
  switch (reason) {
    case kProgramError:
    case kPlayedToday:
    case kQuitBeforePlaying:
    case kNoAnsi:
    case kRefusedTimeAdjustment:
    case kPlayingElsewhere:
      return false;
    default:
      return true;
  }
}

void ClearScreen() { krv::PutAt(1, 1, kClearScreen, kBlack, ""); }

// Bulletins that cannot be written (a missing folder, no permission) must
// not cost the visit its log entry: a failure that would end the visit here
// gives the bulletins up and is returned (0 when none), to be reported once
// the log is written. A sharing conflict between nodes is waited out as
// anywhere else.
// A bulletin failure, held back so the visit's log entry comes first: its
// code (0 for none) and the file it concerned.
struct HeldFailure {
  int code = 0;
  std::string path;
};

HeldFailure WriteBulletinsHoldingFailure() {
  HeldFailure held;
  try {
    krv::ScopedErrorHook hook([&hook](int code) {
      if (code == krv::error_code::kPermissionDenied && krv::visit.MultiNode) {
        hook.PassOn(code);
        return;
      }
      throw HeldFailure{code, krv::FailedPath()};
    });
    WriteBulletins();
  } catch (const HeldFailure& failure) {
    held = failure;
  }
  return held;
}

}  // namespace

void ExitDoor(krv::ExitReason reason) {
  krv::NoteExitReason(reason);
  const bool update = UpdatesRecords(reason);
  HeldFailure bulletin_failure;
  if (update) {
    if (reason != krv::ExitReason::kCarrierDropped) ClearScreen();
    krv::PutAt(1, 1, kYellow, kBlack, "Updating ");
    krv::PutNext(kWhite, kKeep, "Records ");
    krv::PutNext(kYellow, kKeep, "& ");
    krv::PutNext(kWhite, kKeep, "Bulletins");
    krv::PutNext(kLightRed, kKeep, ".....");
    SaveRecord();
    bulletin_failure = WriteBulletinsHoldingFailure();
  } else {
    ClearScreen();
  }
  krv::PutAt(3, 1, kYellow, kBlack, "Closing the ");
  krv::PutNext(kLightRed, kKeep, krv::door.DoorName);
  krv::PutNext(kYellow, kKeep, " Door and Returning to ");
  krv::PutNext(kWhite, kKeep, krv::door.BbsName);
  krv::PutAt(5, 1, kGrey, kKeep, "Please Wait...");
  krv::WriteLog(reason);
  if (bulletin_failure.code != 0) krv::RaiseError(bulletin_failure.code, bulletin_failure.path);
  // The one file this program may hold between operations. Ending in the
  // middle of a maintenance leaves the lock file for a waiting node to take
  // over.
  AbandonMaintenanceLock();
  krv::CloseLineAndEnd();
}

}  // namespace vl
