// A lock on a file held by another process (as another door node or any
// other program would hold it) until the test lets it go.
#pragma once

#include <sys/types.h>

#include <string>

class ForeignLock {
 public:
  // `command` F_SETLK (classic record lock) or F_OFD_SETLK; `type` F_RDLCK or
  // F_WRLCK; the file is created when missing.
  ForeignLock(const std::string& path, int command, short type);
  ~ForeignLock() { Release(); }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  void Release();

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};
