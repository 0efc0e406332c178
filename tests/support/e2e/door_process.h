// Runs build/vexalorn as a BBS would: in a door directory, with the caller on
// a pipe pair or a pty, and watches what the caller sees.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/platform/caller_screen.h"

struct DoorProcessOptions {
  std::string dir;                       // current directory of the door
  std::vector<std::string> args;         // command-line words after the program
  bool use_pty = false;                  // caller on a pty instead of pipes
  int rows = 25, cols = 80;              // the pty's size and the screen read from it
  // At 0 or above: the caller on a socket pair instead, the door's end
  // inherited as this descriptor as a BBS hands over a telnet caller
  // (stdin and stdout are then /dev/null).
  int caller_socket_fd = -1;
  // With use_pty: started as a sysop's interactive shell starts a command
  // (a job of the shell's session, in the foreground) rather than as a BBS
  // starts a door (the leader of a new session).
  bool from_shell = false;
  // With use_pty: stderr on the pty too, as at a shell or under a BBS that
  // keeps no copy of it; errors() then stays empty.
  bool stderr_on_pty = false;
  std::map<std::string, std::string> env;  // added to the environment (e.g. FAKETIME)
  std::string program = VL_DOOR_BINARY;
};

class DoorProcess {
 public:
  explicit DoorProcess(const DoorProcessOptions& options);
  ~DoorProcess();  // kills the door if it still runs
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  void Send(std::string_view keys);
  // Reads the door's output until `done(screen)` holds or `timeout` seconds
  // pass; returns whether it held.
  bool WaitFor(const std::function<bool(const CallerScreen&)>& done, double timeout = 10);
  bool WaitForText(std::string_view text, double timeout = 10);
  // Reads whatever arrives for `seconds`.
  void Drain(double seconds);
  // Ends the caller's side of the line (end of input / pty hang-up).
  void HangUp();
  // The caller stops taking the door's output while its input stays open
  // (pipes only).
  void CloseOutput();
  // Waits for the door to end; its exit status, or -1 after `timeout` (killed).
  int WaitExit(double timeout = 10);

  pid_t pid() const { return pid_; }
  // The door's peak resident memory in KiB, once WaitExit saw it end.
  long PeakMemoryKb() const { return usage_.ru_maxrss; }
  const std::string& output() const { return output_; }  // all bytes so far
  const std::string& errors();                          // its stderr so far
  CallerScreen& screen() { return screen_; }

 private:
  bool ReadSome(double timeout);
  pid_t pid_ = -1;
  int to_door_ = -1;
  int from_door_ = -1;
  int err_from_door_ = -1;
  bool exited_ = false;
  int status_ = 0;
  rusage usage_{};
  std::string output_;
  std::string errors_;
  CallerScreen screen_;
};
