#include "vexalorn/scores/maintenance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/file_lock.h"
#include "krv_lib/platform/files.h"
#include "vexalorn/identity.h"

namespace vl {
namespace {

constexpr std::string_view kLockLine = "Temp File For Multi-Node Maintenance.\r\n";

// The lock file this node holds, and where it is (a trusted link's target).
struct HeldLock {
  int fd = -1;
  std::string path;
};

HeldLock& Held() {
  static HeldLock held;
  return held;
}

void Hold(int fd, const std::string& path) { Held() = {fd, path}; }

void WriteLockLine(int fd, const std::string& path) {
  krv::RetryUntilDone(krv::FullPath(path), [&] {
    std::size_t done = 0;
    while (done < kLockLine.size()) {
      ssize_t n = pwrite(fd, kLockLine.data() + done, kLockLine.size() - done, static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return krv::ErrorCodeForErrno(errno);
      }
      done += static_cast<std::size_t>(n);
    }
    return 0;
  });
}

// Opens the existing lock file (never through a link: links were followed
// by TrustedPath, and a link put there since is refused): its descriptor,
// or -1 when there is none.
int OpenExisting(const std::string& path) {
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == ENOENT) return -1;
    krv::RaiseError(krv::ErrorCodeForErrno(errno, path), krv::FullPath(path));
  }
}

}  // namespace

std::string MaintenanceLockFileName() { return kIdentity.file_base_name + ".TMP"; }

LockState CheckMaintenanceLock() {
  for (;;) {
    const std::string path = krv::TrustedPath(MaintenanceLockFileName());
    int fd = OpenExisting(path);
    if (fd < 0) return LockState::kAbsent;
    int code = krv::TryWholeFileLock(fd, F_WRLCK);
    if (code != 0) {
      close(fd);
      if (code == krv::error_code::kPermissionDenied) return LockState::kBusy;
      krv::RaiseError(code, krv::FullPath(path));
      continue;
    }
    if (!krv::NamesFile(path, fd)) {
      // Its maker deleted it between our open and our lock; look again.
      close(fd);
      continue;
    }
    // Nobody holds the lock of a file that is still there: its maker stopped
    // in the middle of the maintenance. Carry on in its place.
    Hold(fd, path);
    return LockState::kOurs;
  }
}

LockState TakeMaintenanceLock() {
  for (;;) {
    const std::string path = krv::TrustedPath(MaintenanceLockFileName());
    // O_EXCL never follows a link: a name that is one (even one leading
    // nowhere) exists, and is judged by CheckMaintenanceLock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno != EEXIST) {
        krv::RaiseError(krv::ErrorCodeForErrno(errno, path), krv::FullPath(path));
        continue;
      }
      LockState state = CheckMaintenanceLock();
      if (state != LockState::kAbsent) return state;
      continue;  // gone again in between: try to make it
    }
    if (krv::TryWholeFileLock(fd, F_WRLCK) != 0) {
      // A waiting node found our new file before we locked it and took it
      // over: it runs the maintenance, we wait like any other node.
      close(fd);
      return LockState::kBusy;
    }
    WriteLockLine(fd, path);
    Hold(fd, path);
    return LockState::kOurs;
  }
}

LockState AwaitMaintenanceLock(double seconds) {
  const double start = krv::DayClock();
  for (;;) {
    const double remaining = seconds - krv::SecondsPassedSince(start);
    if (remaining <= 0) return LockState::kBusy;
    const std::string path = krv::TrustedPath(MaintenanceLockFileName());
    int fd = OpenExisting(path);
    if (fd < 0) return LockState::kAbsent;
    // Its maker holds the lock until it has deleted the file, so the lock
    // comes free exactly when the maintenance ends (or its maker dies).
    if (krv::WaitForWholeFileLock(fd, F_WRLCK, remaining, true) != krv::WaitEnd::kReady) {
      close(fd);
      return LockState::kBusy;
    }
    if (krv::NamesFile(path, fd)) {
      Hold(fd, path);  // its maker stopped midway: carry on in its place
      return LockState::kOurs;
    }
    close(fd);  // finished and deleted; a new one may stand there already
  }
}

void ReleaseMaintenanceLock() {
  HeldLock& held = Held();
  if (held.fd < 0) return;
  // Deleted before the lock goes, so a waiting node never finds the file
  // unlocked while it still stands for a running maintenance.
  unlink(held.path.c_str());
  close(held.fd);
  held = {};
}

void AbandonMaintenanceLock() {
  HeldLock& held = Held();
  if (held.fd < 0) return;
  close(held.fd);
  held = {};
}

}  // namespace vl
