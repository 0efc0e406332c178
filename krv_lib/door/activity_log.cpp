#include "krv_lib/door/activity_log.h"

#include <string>

#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

void WriteLog(ExitReason reason) {
  if (UpperCase(Trim(door.LogSwitch)) != "LOG") return;
  // Other nodes may read the log while this one writes, but never write in
  // between (they meet a sharing conflict and try again).
  DataFile log = DataFile::Open(Identity().file_base_name + ".LOG", OpenMode::kAppend,
                                visit.MultiNode ? Share::kDenyWrite : Share::kPlain);
  // The time of leaving is the time of writing, after any wait for the log.
  std::string entry = std::string(58, '=') + "\r\n" + door.LogInLine + "\r\n" + "OUT: " +
                      TimeText().substr(0, 5) + " " + std::string(ExitReasonText(reason)) + "\r\n";
  log.Append(entry);
  log.Sync();  // the visit's only trace once the door has ended
  log.Close();
}

}  // namespace krv
