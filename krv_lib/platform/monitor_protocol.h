// What the door and a sysop monitor say to each other over the door's
// monitor socket.
//
// Door to monitor: whole frames of the local screen. "VLM1", then the 80x25
// cells row by row from the top left as (character, PC attribute) byte pairs,
// then cursor row (1-25), cursor column (1-80) and cursor visible (1/0).
// Monitor to door: keys exactly as the local keyboard gives them (an ordinary
// key as its byte, an extended key as 0 followed by its scan character).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "krv_lib/platform/local_screen.h"

namespace krv {

inline constexpr std::string_view kMonitorMagic = "VLM1";
inline constexpr std::size_t kMonitorFrameSize =
    kMonitorMagic.size() + 2 * LocalScreen::kRows * LocalScreen::kCols + 3;

std::string EncodeMonitorFrame(const LocalScreen& screen);
// Fills `screen` from one whole frame; false (screen untouched) when the
// bytes are not a frame.
bool DecodeMonitorFrame(std::string_view frame, LocalScreen& screen);

// The socket a door with process id `pid` listens on: "<base>.<pid>.MON".
std::string MonitorSocketName(std::string_view file_base_name, long pid);
// The process id in a monitor socket's file name, if it is one.
std::optional<long> MonitorSocketPid(std::string_view file_name);

// Splits a monitor's key stream into whole local keys, holding a lone 0 (the
// first half of an extended key) until its scan character arrives.
class MonitorKeyReader {
 public:
  // The whole keys completed by `bytes`, concatenated.
  std::string Feed(std::string_view bytes);

 private:
  bool extended_pending_ = false;
};

// What a node's status line (local rows 24-25) says about its caller.
struct NodeCaller {
  std::string name;  // empty until the status line is drawn
  std::string minutes_left;
};
NodeCaller ReadNodeCaller(const LocalScreen& screen);

}  // namespace krv
