// A sysop monitor attached to the door under test, in this process: while
// it lives the door's local screen counts as watched.
#pragma once

class WatchingMonitor {
 public:
  WatchingMonitor();  // starts the door's monitor socket in the current directory
  ~WatchingMonitor();
  WatchingMonitor(const WatchingMonitor&) = delete;
  WatchingMonitor& operator=(const WatchingMonitor&) = delete;

 private:
  int fd_ = -1;
};
