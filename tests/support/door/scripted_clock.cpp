#include "support/door/scripted_clock.h"

#include <stdexcept>
#include <utility>

#include "krv_lib/platform/console.h"
#include "krv_lib/platform/connection.h"
#include "krv_lib/terminal/caller_line.h"

ScriptedClock::~ScriptedClock() {
  if (keys_when_asked_) krv::UnregisterInputSource(&key_at_input_);
}

void ScriptedClock::Type(std::function<void()> type) { steps_.push_back({std::move(type), true}); }

void ScriptedClock::Then(std::function<void()> event) { steps_.push_back({std::move(event), false}); }

void ScriptedClock::KeysOnlyWhenAskedFor() {
  keys_when_asked_ = true;
  krv::RegisterInputSource(&key_at_input_);
}

bool ScriptedClock::NextStepIsForThisWait() const {
  return !steps_.empty() && !(keys_when_asked_ && steps_.front().is_key);
}

void ScriptedClock::RunNextStep() {
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (step.is_key) ++typed_;
  if (step.act) step.act();
}

bool ScriptedClock::WaitFor(double seconds, std::span<pollfd> fds) {
  waits.push_back(seconds);
  const int wait_number = static_cast<int>(waits.size());
  if (NextStepIsForThisWait()) {
    immediate_wakes_ = 0;
    if (on_wait) on_wait(wait_number);
    RunNextStep();
    return true;
  }
  if (ready_descriptors_end_waits && !fds.empty() && poll(fds.data(), fds.size(), 0) > 0) {
    if (++immediate_wakes_ > kSpinLimit) throw std::runtime_error("the door spins on a ready descriptor");
    if (on_wait) on_wait(wait_number);
    return true;
  }
  immediate_wakes_ = 0;
  const bool ready = FakeClock::WaitFor(seconds, fds);
  if (on_wait) on_wait(wait_number);
  return ready;
}

bool ScriptedClock::TypeAsked() {
  if (steps_.empty() || !steps_.front().is_key) return false;
  // Whatever is already waiting is read first, as it would be with a
  // person at the keyboard who waits for the screen.
  krv::Connection* line = krv::CurrentConnection();
  if ((line && line->DataWaiting()) || krv::LocalKeyWaiting()) return false;
  RunNextStep();
  return true;
}
