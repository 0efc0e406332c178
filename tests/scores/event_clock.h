// A fake clock on which something happens while the door waits: each wait
// runs the next scripted event (the caller types, another node lets go of a
// file); with none left, the wait runs its whole length at once.
#pragma once

#include <deque>
#include <functional>

#include "krv_lib/platform/clock.h"

class EventClock : public krv::FakeClock {
 public:
  using FakeClock::FakeClock;

  bool WaitFor(double seconds, std::span<pollfd> fds) override {
    ++waits;
    if (events.empty()) return FakeClock::WaitFor(seconds, fds);
    auto event = std::move(events.front());
    events.pop_front();
    if (events_take_time) FakeClock::WaitFor(seconds, fds);
    if (event) event();
    return true;
  }

  std::deque<std::function<void()>> events;
  bool events_take_time = false;  // a timed pause passes before the event
  int waits = 0;
};
