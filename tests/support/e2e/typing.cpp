#include "support/e2e/typing.h"

#include <string>

void WaitUntilQuiet(DoorProcess& door, double quiet_seconds) {
  for (size_t seen = door.output().size() + 1; seen != door.output().size();) {
    seen = door.output().size();
    door.Drain(quiet_seconds);
  }
}

void SendWhenQuiet(DoorProcess& door, std::string_view key) {
  WaitUntilQuiet(door);
  door.Send(key);
}

bool Press(DoorProcess& door, std::string_view key,
           const std::function<bool(const CallerScreen&)>& done) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    SendWhenQuiet(door, key);
    if (door.WaitFor(done, 4)) return true;
  }
  return false;
}

bool PressFor(DoorProcess& door, std::string_view key, std::string_view text) {
  return Press(door, key, [text](const CallerScreen& s) {
    return s.Dump().find(text) != std::string::npos;
  });
}
