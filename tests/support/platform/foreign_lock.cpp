/*
 * Forks a child that opens the file, takes an fcntl lock of the given command and type over the
 * whole file, then blocks reading a pipe. The parent waits for the child's one-byte report on a
 * second pipe, so the lock is already held when the constructor returns. Release closes the
 * parent's end of the release pipe, the child's read sees end of file, and the child exits, which
 * drops its lock. The parent then reaps the child.
 */
#include "support/platform/foreign_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

ForeignLock::ForeignLock(const std::string& path, int command, short type) {
  int ready[2], release[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(release), 0);
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    close(release[1]);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    // Zero l_start and l_len with SEEK_SET cover the whole file, however long it grows.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    // '1' only when both open and fcntl succeed; the non-waiting commands fail at once on a
    // conflicting lock, which then surfaces as the test failure below.
    char ok = fd >= 0 && fcntl(fd, command, &lock) == 0 ? '1' : '0';
    (void)!write(ready[1], &ok, 1);
    char c;
    (void)!read(release[0], &c, 1);
    // _exit keeps the child from running the test framework's exit handlers or flushing the
    // parent's copied buffers.
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char ok = 0;
  EXPECT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, '1') << "the other process could not take its lock";
  close(ready[0]);
  release_ = release[1];
}

void ForeignLock::Release() {
  // pid_ is -1 both after a failed fork and after an earlier Release, so calling it again (as the
  // destructor does) does nothing.
  if (pid_ <= 0) return;
  close(release_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}
