#include "krv_lib/terminal/door_identity.h"

#include <utility>

namespace krv {
namespace {

DoorIdentity& Held() {
  static DoorIdentity identity;
  return identity;
}

}  // namespace

void SetDoorIdentity(DoorIdentity identity) { Held() = std::move(identity); }

const DoorIdentity& Identity() { return Held(); }

}  // namespace krv
