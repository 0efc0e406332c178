// The caller on the door's standard input and output, the way Linux BBS
// packages run a native door (a pty, a pipe pair or a socket).
#pragma once

#include <termios.h>

#include <optional>

#include "krv_lib/platform/line_connection.h"

namespace krv {

class StdioConnection : public LineConnection {
 public:
  // Takes over the two descriptors (0 and 1 for the door): a terminal on
  // `in_fd` goes into raw mode, both become non-blocking. Close(), the
  // destructor and, failing those, process exit or a fatal signal put them
  // back as found.
  StdioConnection(int in_fd, int out_fd);
  ~StdioConnection() override;
  void Close() override;

  // How the descriptors were before the door took them over.
  struct Original {
    int in_fd = -1;
    int out_fd = -1;
    int in_flags = 0;
    int out_flags = 0;
    bool has_termios = false;
    termios tio{};
  };

 private:
  std::optional<Original> original_;  // empty once put back
};

}  // namespace krv
