// The clock every in-process door test runs on, and the one way to make
// something happen while the door waits. Each time the door blocks (for a
// key, in a pause, for a file another node holds) the next scripted step
// happens and ends the wait at once: the caller types, the sysop presses a
// key, the line drops. With nothing scripted the wait runs its whole length
// at once and time moves on by that. Every wait is recorded, so a test can
// tell a door that sleeps until something can happen from one that polls.
//
// Tests script through DoorTest (CallerTypes, SysopTypes, WhileWaiting);
// a fixture picks how its waits pass with the settings below.
#pragma once

#include <poll.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/wait.h"

class ScriptedClock : public krv::FakeClock {
 public:
  using FakeClock::FakeClock;
  ~ScriptedClock() override;
  ScriptedClock(const ScriptedClock&) = delete;
  ScriptedClock& operator=(const ScriptedClock&) = delete;

  // A key that `type` puts on the caller's line or the sysop's keyboard at
  // the next wait. Keys typed at the same wait arrive as one burst, and the
  // door takes only the last key of a burst, so each gets a wait of its own.
  void Type(std::function<void()> type);
  // Something else that happens at the next wait: the line drops, time
  // jumps on, another node lets go of a file.
  void Then(std::function<void()> event);

  // From now on keys come only when the door asks for input, never in a
  // pause: input begins by dropping what was typed ahead, so a key typed in
  // the pause before it would be lost. Other steps still happen at the next
  // wait of any kind.
  void KeysOnlyWhenAskedFor();

  bool Idle() const { return steps_.empty(); }
  std::size_t Pending() const { return steps_.size(); }
  void ForgetPending() { steps_.clear(); }
  int typed() const { return typed_; }  // keys typed so far
  int WaitCount() const { return static_cast<int>(waits.size()); }

  bool WaitFor(double seconds, std::span<pollfd> fds) override;

  // How long each wait was meant to last, in order.
  std::vector<double> waits;
  // Called at every wait with its number (from 1): after its time passed
  // when nothing was scripted for it, before the scripted step otherwise.
  std::function<void(int wait_number)> on_wait;

  // A wait with nothing scripted ends at once, as poll() would, when one of
  // its real descriptors is already ready (a line at its end, say); a door
  // that keeps waiting on it without acting fails the test as spinning.
  // Off, the descriptors are not looked at, so a test's timing never hangs
  // on when another thread or process gets round to acting.
  bool ready_descriptors_end_waits = false;
  static constexpr int kSpinLimit = 1000;

 private:
  struct Step {
    std::function<void()> act;
    bool is_key;
  };
  // Types the next key when the door looks for input it already holds,
  // just before it would block.
  class KeyAtInput : public krv::InputSource {
   public:
    explicit KeyAtInput(ScriptedClock& clock) : clock_(clock) {}
    int PollFd() const override { return -1; }
    bool HasBufferedInput() override { return clock_.TypeAsked(); }

   private:
    ScriptedClock& clock_;
  };

  bool TypeAsked();
  bool NextStepIsForThisWait() const;
  void RunNextStep();

  std::deque<Step> steps_;
  KeyAtInput key_at_input_{*this};
  bool keys_when_asked_ = false;
  int typed_ = 0;
  int immediate_wakes_ = 0;
};
