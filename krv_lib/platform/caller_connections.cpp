#include "krv_lib/platform/caller_connections.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "krv_lib/platform/serial_connection.h"
#include "krv_lib/platform/stdio_connection.h"
#include "krv_lib/platform/telnet_connection.h"

namespace krv {
namespace {

std::string KindOfFile(int fd, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a regular file";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode)) return isatty(fd) ? "a terminal" : "a device";
  if (S_ISBLK(st.st_mode)) return "a disk device";
  return "an unknown kind of file";
}

int SocketOption(int fd, int option) {
  int value = 0;
  socklen_t size = sizeof value;
  if (getsockopt(fd, SOL_SOCKET, option, &value, &size) != 0) return -1;
  return value;
}

// Why `fd` cannot be the caller's telnet line; empty when it can.
std::string NotAConnectedSocket(int fd, const struct stat& st) {
  if (!S_ISSOCK(st.st_mode)) return KindOfFile(fd, st) + ", not a connected socket";
  if (SocketOption(fd, SO_TYPE) != SOCK_STREAM) return "a socket, but not a stream socket";
  if (SocketOption(fd, SO_ACCEPTCONN) != 0) return "a listening socket, not a connected one";
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
    return "a socket that is not connected";
  return "";
}

// Why `fd` cannot be the caller's serial line; empty when it can.
std::string NotASerialLine(int fd, const struct stat& st, int flags) {
  if (!isatty(fd)) return KindOfFile(fd, st) + ", not a terminal (serial line)";
  if ((flags & O_ACCMODE) != O_RDWR) return "a terminal not open for both reading and writing";
  return "";
}

}  // namespace

std::string SerialDeviceForPort(int port) {
  switch (port) {
    case 1:
    case 0x3F8:
      return "/dev/ttyS0";
    case 2:
    case 0x2F8:
      return "/dev/ttyS1";
    case 3:
    case 0x3E8:
      return "/dev/ttyS2";
    case 4:
    case 0x2E8:
      return "/dev/ttyS3";
    default:
      return "";
  }
}

// The IRQ is the kernel driver's business on Linux; the number is accepted
// and not needed.
std::unique_ptr<Connection> OpenCallerConnection(int port, int irq) {
  if (port == kStdioPort) return std::make_unique<StdioConnection>(0, 1);
  std::string device = SerialDeviceForPort(port);
  if (device.empty()) return nullptr;
  return SerialConnection::Open(device);
}

std::unique_ptr<Connection> TakeOverCallerLine(HandedOverLine kind, int fd, std::string& problem) {
  const std::string handle = "Handle " + std::to_string(fd) + " is ";
  struct stat st {};
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fstat(fd, &st) != 0) {
    problem = handle + "not open";
    return nullptr;
  }
  problem = kind == HandedOverLine::kTelnet ? NotAConnectedSocket(fd, st)
                                            : NotASerialLine(fd, st, flags);
  if (!problem.empty()) {
    problem = handle + problem;
    return nullptr;
  }
  if (kind == HandedOverLine::kTelnet) return std::make_unique<TelnetConnection>(fd);
  std::unique_ptr<Connection> line = SerialConnection::TakeOver(fd);
  if (!line) problem = handle + "a terminal whose settings cannot be changed";
  return line;
}

bool SameOpenFile(int fd_a, int fd_b) {
  struct stat a {}, b {};
  if (fstat(fd_a, &a) != 0 || fstat(fd_b, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace krv
