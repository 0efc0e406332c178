// The caller's connection: the eight operations the door needs of a serial
// kit, over whatever actually carries the caller (the door's stdin/stdout, a
// serial device, or memory in tests).
//
// Bytes the caller sends are normalised and split into whole keys before the
// door's key logic sees them (telnet/ssh clients send Enter as CR LF or CR NUL
// and Backspace as DEL; keys typed quickly arrive together; an ESC [ x
// sequence may arrive split across reads): see InputNormaliser.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "krv_lib/platform/wait.h"

namespace krv {

class Connection : public InputSource {
 public:
  ~Connection() override = default;
  // Turns carrier watching on: from then on a send never waits on a lost line.
  virtual void WatchCarrier(bool on) = 0;
  // Puts the line back as it was found.
  virtual void Close() = 0;
  virtual void ClearReceiveBuffer() = 0;
  // True when at least one whole key can be read.
  virtual bool DataWaiting() = 0;
  // The next whole key: one character, or a whole escape sequence. Empty
  // once the keys received so far are all read; it never waits or reads
  // more from the line, so a caller who keeps typing cannot keep the door
  // reading.
  virtual std::string ReadKey() = 0;
  // Sends every byte in order; gives up at once on a lost line.
  virtual void Send(std::string_view bytes) = 0;
  virtual bool CarrierLost() = 0;
};

// Turns raw bytes from a caller's terminal into the whole keys the door's key
// logic expects: CR LF, CR NUL and a lone LF become one CR; DEL becomes BS;
// xterm style Home/End/cursor sequences become ESC [ H/K/A-D; any other
// escape sequence stays one key as it came, and a lone ESC is ESC. A
// sequence split across reads is held back (for at most kHoldSeconds) until
// complete.
class InputNormaliser {
 public:
  // Feeds raw bytes received at day-clock time `now`.
  void Feed(std::string_view raw, double now);
  // Keys ready for the door at `now` (a held partial sequence is released,
  // as one key, once it is older than the hold time).
  bool Ready(double now);
  // The next ready key; empty when none is.
  std::string Pop();
  void Clear();
  // Seconds until a held partial sequence must be released; negative when
  // nothing is held.
  double HoldRemaining(double now) const;
  static constexpr double kHoldSeconds = 0.05;
  // Keys held for the door at most. A caller flooding the line must not
  // fill the memory: keys beyond it are lost, as a full receive buffer loses
  // what comes after.
  static constexpr std::size_t kMaxKeys = 4096;

 private:
  void TakeByte(unsigned char b, double now);
  // Adds `b` to the sequence being collected; false when `b` cannot belong
  // to it, which releases the partial sequence and leaves `b` to be taken
  // on its own.
  bool ContinueSequence(unsigned char b);
  void ReleasePending();
  void Release(std::string key);
  std::deque<std::string> ready_;
  std::string pending_;  // incomplete escape sequence
  double pending_since_ = 0;
  bool last_was_cr_ = false;
};

// The whole keys in `raw` taken as one burst, with nothing held back.
std::vector<std::string> SplitCallerKeys(std::string_view raw);

// A connection in memory for tests: what the door sends is collected, what
// the test feeds is read back (through the same normalisation).
class MemoryConnection : public Connection {
 public:
  int PollFd() const override { return -1; }
  bool HasBufferedInput() override { return DataWaiting(); }
  double HoldSeconds() override;
  void WatchCarrier(bool on) override { watching_ = on; }
  void Close() override { closed_ = true; }
  void ClearReceiveBuffer() override { input_.Clear(); }
  bool DataWaiting() override;
  std::string ReadKey() override;
  void Send(std::string_view bytes) override;
  bool CarrierLost() override { return carrier_lost_; }

  void Feed(std::string_view raw);  // caller types
  void DropCarrier() { carrier_lost_ = true; }
  std::string TakeSent();  // everything sent since the last call
  const std::string& sent() const { return sent_; }
  bool closed() const { return closed_; }

 private:
  InputNormaliser input_;
  std::string sent_;
  bool carrier_lost_ = false;
  bool watching_ = false;
  bool closed_ = false;
};

}  // namespace krv
