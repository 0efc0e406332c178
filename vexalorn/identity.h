// The game's name and version, and the base of its files' names
// (VEXALORN.DAT, VEXALORN.CFG ...). The program entry and the set-up program
// hand them to the door library before anything else.
#pragma once

#include "krv_lib/terminal/door_identity.h"

namespace vl {

inline const krv::DoorIdentity kIdentity{"Vexa-Lorn", "v4.0", "VEXALORN"};

}  // namespace vl
