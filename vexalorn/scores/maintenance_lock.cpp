#include "vexalorn/scores/maintenance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "session_state.h"

namespace vl {
namespace {

constexpr std::string_view kLockLine = "Temp File For Multi-Node Maintenance.\r\n";

int& HeldFd() {
  static int fd = -1;
  return fd;
}

// Write lock on the whole file, without waiting; errno tells why not.
bool TryLockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool IsLockConflict(int err) { return err == EAGAIN || err == EACCES; }

// The name still leads to the file behind `fd` (it was neither deleted nor
// replaced since we opened it).
bool NameStillNames(int fd, const std::string& path) {
  struct stat by_name {}, by_fd {};
  if (stat(path.c_str(), &by_name) != 0 || fstat(fd, &by_fd) != 0) return false;
  return by_name.st_dev == by_fd.st_dev && by_name.st_ino == by_fd.st_ino;
}

void WriteLockLine(int fd) {
  krv::RetryUntilDone([&] {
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

}  // namespace

std::string MaintenanceLockFileName() { return session.FileBaseName + ".TMP"; }

LockState CheckMaintenanceLock() {
  const std::string path = MaintenanceLockFileName();
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return LockState::kAbsent;
      krv::RaiseError(krv::ErrorCodeForErrno(errno));
      continue;
    }
    if (!TryLockWhole(fd)) {
      int err = errno;
      close(fd);
      if (IsLockConflict(err)) return LockState::kBusy;
      krv::RaiseError(krv::ErrorCodeForErrno(err));
      continue;
    }
    if (!NameStillNames(fd, path)) {
      // Its maker deleted it between our open and our lock; look again.
      close(fd);
      continue;
    }
    // Nobody holds the lock of a file that is still there: its maker stopped
    // in the middle of the maintenance. Carry on in its place.
    HeldFd() = fd;
    return LockState::kOurs;
  }
}

LockState TakeMaintenanceLock() {
  const std::string path = MaintenanceLockFileName();
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno != EEXIST) {
        krv::RaiseError(krv::ErrorCodeForErrno(errno));
        continue;
      }
      LockState state = CheckMaintenanceLock();
      if (state != LockState::kAbsent) return state;
      continue;  // gone again in between: try to make it
    }
    if (!TryLockWhole(fd)) {
      // A waiting node found our new file before we locked it and took it
      // over: it runs the maintenance, we wait like any other node.
      close(fd);
      return LockState::kBusy;
    }
    WriteLockLine(fd);
    HeldFd() = fd;
    return LockState::kOurs;
  }
}

void ReleaseMaintenanceLock() {
  int& fd = HeldFd();
  if (fd < 0) return;
  // Deleted before the lock goes, so a waiting node never finds the file
  // unlocked while it still stands for a running maintenance.
  unlink(MaintenanceLockFileName().c_str());
  close(fd);
  fd = -1;
}

void AbandonMaintenanceLock() {
  int& fd = HeldFd();
  if (fd < 0) return;
  close(fd);
  fd = -1;
}

}  // namespace vl
