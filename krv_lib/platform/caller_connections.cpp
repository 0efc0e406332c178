#include <memory>
#include <string>

#include "krv_lib/platform/connection.h"
#include "krv_lib/platform/serial_connection.h"
#include "krv_lib/platform/stdio_connection.h"

namespace krv {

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
  if (port == 0) return std::make_unique<StdioConnection>(0, 1);
  std::string device = SerialDeviceForPort(port);
  if (device.empty()) return nullptr;
  return SerialConnection::Open(device);
}

}  // namespace krv
