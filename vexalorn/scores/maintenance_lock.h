// The multi-node maintenance lock file VEXALORN.TMP.
//
// The node that makes the file also holds an open-file-description write
// lock on it until it deletes it, so the file's presence alone never locks
// callers out: a file whose lock can be taken was left by a node that
// stopped, and whoever takes that lock carries on in its place. The file is
// made with O_EXCL and never through a link but one the door may trust
// (files.h), where it then lives at the link's target.
#pragma once

#include <string>

namespace vl {

std::string MaintenanceLockFileName();  // base name + ".TMP"

enum class LockState {
  kOurs,    // this node holds the lock and runs the maintenance
  kBusy,    // another live node holds it
  kAbsent,  // no lock file (a maintenance that was running has finished)
};

// Creates the lock file (atomically: of nodes starting together exactly one
// succeeds) with its one line, and holds its lock. kBusy when a live node
// holds it; a file left by a node that stopped is taken over (kOurs).
LockState TakeMaintenanceLock();
// While waiting: kAbsent once the file is gone, kBusy while its maker
// lives, kOurs when its maker stopped and this node took it over.
LockState CheckMaintenanceLock();
// Waits at most `seconds` on the lock itself, woken the moment its maker
// lets go: kAbsent once the maintenance has finished, kOurs when its maker
// stopped midway and this node took over, kBusy when the time ran out or the
// caller hung up.
LockState AwaitMaintenanceLock(double seconds);
// Deletes our lock file and lets go of its lock (nothing when not ours).
void ReleaseMaintenanceLock();
// Lets go of the lock without deleting the file (the visit is ending in the
// middle of the maintenance; a waiting node will carry on).
void AbandonMaintenanceLock();

}  // namespace vl
