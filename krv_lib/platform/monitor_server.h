// The sysop's half of a door that has no console of its own.
//
// A BBS on Linux usually runs the door with the caller on stdin/stdout and no
// terminal for the sysop. The door then listens on a Unix-domain socket in
// its directory, "<file base name>.<pid>.MON" (mode 0600), and any number of
// sysop monitors (tools/vl_monitor) may attach: each is sent the local
// screen (see monitor_protocol.h) on attach and after every change, at most
// about 20 frames a second, and its keys count as the local keyboard's.
//
// Only peers running as the door's own user or as root are served. A monitor
// that reads slowly or not at all never holds the door up: sends never block,
// and a frame a monitor cannot take is dropped whole so its stream stays in
// step.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace krv {

// Starts listening in the current directory, on a socket named after the
// door's files; false (and no socket) when the socket cannot be made.
// Replaces a socket left behind under the same name by a process that no
// longer runs.
bool StartMonitorServer(std::string_view file_base_name);
// Closes every monitor and removes the socket. Safe to call more than once,
// and without a start.
void StopMonitorServer();
bool MonitorServerRunning();
// Whether a sysop monitor is attached now (one waiting to be let in counts).
bool MonitorAttached();
// The socket's path (absolute); empty while not running.
std::string MonitorSocketPath();

// Accepts monitors, takes their keys, sends the frames that are due. Every
// wait of the door does this; tests call it directly.
void ServiceMonitors();

// Whether a monitor connecting with `peer_uid` may watch a door running as
// `door_uid`.
bool MonitorPeerAllowed(uid_t peer_uid, uid_t door_uid);

// Shortest time between two frames to one monitor.
inline constexpr double kMonitorFrameInterval = 0.05;

}  // namespace krv
