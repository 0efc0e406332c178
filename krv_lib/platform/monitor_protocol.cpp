#include "krv_lib/platform/monitor_protocol.h"

#include <charconv>

namespace krv {

std::string EncodeMonitorFrame(const LocalScreen& screen) {
  std::string frame;
  frame.reserve(kMonitorFrameSize);
  frame.append(kMonitorMagic);
  for (int r = 1; r <= LocalScreen::kRows; ++r) {
    for (int c = 1; c <= LocalScreen::kCols; ++c) {
      const LocalScreen::Cell& cell = screen.At(r, c);
      frame.push_back(static_cast<char>(cell.ch));
      frame.push_back(static_cast<char>(cell.attr));
    }
  }
  frame.push_back(static_cast<char>(screen.CursorRow()));
  frame.push_back(static_cast<char>(screen.CursorCol()));
  frame.push_back(screen.CursorVisible() ? 1 : 0);
  return frame;
}

bool DecodeMonitorFrame(std::string_view frame, LocalScreen& screen) {
  if (frame.size() != kMonitorFrameSize || frame.substr(0, kMonitorMagic.size()) != kMonitorMagic)
    return false;
  const auto* p = reinterpret_cast<const unsigned char*>(frame.data()) + kMonitorMagic.size();
  for (int r = 1; r <= LocalScreen::kRows; ++r) {
    for (int c = 1; c <= LocalScreen::kCols; ++c, p += 2) screen.Put(r, c, p[0], p[1]);
  }
  screen.MoveCursor(p[0], p[1]);
  screen.ShowCursor(p[2] != 0);
  return true;
}

std::string MonitorSocketName(std::string_view file_base_name, long pid) {
  return std::string(file_base_name) + "." + std::to_string(pid) + ".MON";
}

std::optional<long> MonitorSocketPid(std::string_view file_name) {
  constexpr std::string_view kSuffix = ".MON";
  if (file_name.size() <= kSuffix.size() || !file_name.ends_with(kSuffix)) return std::nullopt;
  std::string_view stem = file_name.substr(0, file_name.size() - kSuffix.size());
  auto dot = stem.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view digits = stem.substr(dot + 1);
  long pid = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || pid <= 0)
    return std::nullopt;
  return pid;
}

std::string MonitorKeyReader::Feed(std::string_view bytes) {
  std::string keys;
  for (char b : bytes) {
    if (extended_pending_) {
      keys.push_back('\0');
      keys.push_back(b);
      extended_pending_ = false;
    } else if (b == '\0') {
      extended_pending_ = true;
    } else {
      keys.push_back(b);
    }
  }
  return keys;
}

namespace {
std::string TrimRight(std::string s, char pad) {
  while (!s.empty() && s.back() == pad) s.pop_back();
  return s;
}
std::string Trim(std::string s) {
  s = TrimRight(std::move(s), ' ');
  auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}
}  // namespace

NodeCaller ReadNodeCaller(const LocalScreen& screen) {
  // Row 25 holds "User: [" at column 3, then the name's first 19 characters,
  // a space and asterisks to fill, then "]": in column 29 for names of up to
  // 18 characters, in column 30 for longer ones.
  NodeCaller caller;
  if (screen.Text(25, 3, 7) == "User: [") {
    int close = screen.At(25, 29).ch == ']' ? 29 : screen.At(25, 30).ch == ']' ? 30 : 0;
    if (close) caller.name = Trim(TrimRight(screen.Text(25, 10, close - 10), '*'));
  }
  if (screen.Text(24, 65, 10) == "     Time:") caller.minutes_left = Trim(screen.Text(24, 75, 5));
  return caller;
}

}  // namespace krv
