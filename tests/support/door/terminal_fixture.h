// The terminal layer under test: a visit under way, on a clock whose waits
// also end, as poll() ends them, for a real descriptor already ready (see
// ScriptedClock).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "krv_lib/platform/clock.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_fixture.h"

// A caller who never stops sending: whenever the door looks for input
// another burst has come, and taking it in costs the clock a moment. After
// `seconds` it stops, so a door that cannot leave its read loop ends late
// instead of hanging the test.
class FloodingLine : public krv::MemoryConnection {
 public:
  FloodingLine(krv::FakeClock& clock, std::string burst, double seconds)
      : clock_(clock), burst_(std::move(burst)), seconds_left_(seconds) {}
  bool DataWaiting() override {
    if (seconds_left_ > 0) {
      Feed(burst_);
      clock_.Advance(kReadSeconds);
      seconds_left_ -= kReadSeconds;
    }
    return MemoryConnection::DataWaiting();
  }
  static constexpr double kReadSeconds = 0.01;

 private:
  krv::FakeClock& clock_;
  std::string burst_;
  double seconds_left_;
};

class TerminalTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    clock.ready_descriptors_end_waits = true;
    StartSession(60);
  }

  // A visit of `minutes` starting now, as start-up leaves it, with the
  // minutes already shown (so the first time check draws nothing).
  void StartSession(int minutes) {
    std::int32_t now = static_cast<std::int32_t>(krv::RoundHalfEven(krv::DayClock()));
    krv::visit.SessionStart = now;
    krv::visit.SessionEnd = now + minutes * 60;
    krv::visit.SecondsLeft = minutes * 60;
    krv::visit.MinutesLeft = minutes;
    krv::visit.LastShownMinutes = minutes;
    krv::visit.SessionPhase = krv::VisitPhase::kGame;
  }
};
