#include "vexalorn/scores/exit_door.h"

#include <string>

#include "krv_lib/door/activity_log.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_watch.h"
#include "session_state.h"
#include "vexalorn/scores/maintenance_lock.h"
#include "vexalorn/scores/player_file.h"

namespace vl {
namespace {

constexpr int kCarrierDropped = 8;

// Reasons that end a visit before or without play leave the records and
// bulletins as they are.
bool UpdatesRecords(int reason) {
  switch (reason) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
      return false;
    default:
      return true;
  }
}

void Put(int row, int col, int fg, int bg, const std::string& text) {
  session.OutText = text;
  krv::PutText(row, col, fg, bg, 0);
}

void PutHere(int fg, int bg, const std::string& text) {
  session.OutText = text;
  krv::PutTextHere(fg, bg);
}

void ClearScreen() { Put(1, 1, 16, 0, ""); }

}  // namespace

void ExitDoor() {
  const bool update = UpdatesRecords(session.ExitReason);
  if (update) {
    if (session.ExitReason != kCarrierDropped) ClearScreen();
    Put(1, 1, 14, 0, "Updating ");
    PutHere(15, -1, "Records ");
    PutHere(14, -1, "& ");
    PutHere(15, -1, "Bulletins");
    PutHere(12, -1, ".....");
    SaveRecord();
    WriteBulletins();
  } else {
    ClearScreen();
  }
  Put(3, 1, 14, 0, "Closing the ");
  PutHere(12, -1, session.DoorName);
  PutHere(14, -1, " Door and Returning to ");
  PutHere(15, -1, session.BbsName);
  Put(5, 1, 7, -1, "Please Wait...");
  krv::WriteLog(session.ExitReason);
  // The one file this program may hold between operations. Ending in the
  // middle of a maintenance leaves the lock file for a waiting node to take
  // over.
  AbandonMaintenanceLock();
  krv::ClosePortAndEnd();
}

}  // namespace vl
