// Who the door is: the program that uses the library names itself once, at
// its start, before anything is shown or written.
#pragma once

#include <string>

namespace krv {

struct DoorIdentity {
  std::string title;           // status line, banner, usage, reports
  std::string version;         // beside the title
  std::string file_base_name;  // BASE.CFG, BASE.LOG, BASE.ERR, BASE.HPS ...
};

void SetDoorIdentity(DoorIdentity identity);
// Empty texts until the program has named itself.
const DoorIdentity& Identity();

}  // namespace krv
