/*
 * Starts the door's monitor server, then connects to its socket path as a Unix stream client, so
 * the door sees a watcher attached. The destructor stops the server first and then closes the
 * client descriptor.
 */
#include "support/platform/watching_monitor.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "krv_lib/platform/monitor_server.h"

WatchingMonitor::WatchingMonitor() {
  EXPECT_TRUE(krv::StartMonitorServer("VEXALORN"));
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = krv::MonitorSocketPath();
  // snprintf cuts a path longer than sun_path and always ends it with a NUL.
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  // The socket path is printed when the connection fails.
  EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
}

WatchingMonitor::~WatchingMonitor() {
  krv::StopMonitorServer();
  if (fd_ >= 0) close(fd_);
}
