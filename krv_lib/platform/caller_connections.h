// Opening the caller's line: a configured port, or a descriptor the BBS
// hands over.
#pragma once

#include <memory>
#include <string>

#include "krv_lib/platform/connection.h"

namespace krv {

// The port number of the caller on the door's own stdin/stdout.
inline constexpr int kStdioPort = 0;

// kStdioPort, or ports 1-4 and the classic base addresses 1016, 760, 1000,
// 744: /dev/ttyS0-3, with both kinds of flow control. Returns nullptr for
// any other number. Opening failures are raised through the error hook (57).
std::unique_ptr<Connection> OpenCallerConnection(int port, int irq);

// Maps the door's port numbers to a serial device path; empty for a port the
// door cannot use.
std::string SerialDeviceForPort(int port);

// The lines a BBS may hand over by descriptor number (DOOR32.SYS).
enum class HandedOverLine { kSerial, kTelnet };

// Takes over descriptor `fd`, inherited from the BBS, as the caller's line:
// an open terminal for a serial line, a connected stream socket for telnet.
// Anything else gives nullptr and, in `problem`, what the handle is instead;
// nothing is then read from or written to it.
std::unique_ptr<Connection> TakeOverCallerLine(HandedOverLine kind, int fd, std::string& problem);

// Whether two descriptors are the same open socket, pipe, file or terminal.
bool SameOpenFile(int fd_a, int fd_b);

}  // namespace krv
