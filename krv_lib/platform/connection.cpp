#include "krv_lib/platform/connection.h"

#include <cctype>

#include "krv_lib/platform/clock.h"

namespace krv {
namespace {
constexpr char kEsc = 27;

// Completes an escape sequence: returns the bytes the door should see, or
// nothing while more bytes may follow.
enum class SeqState { kIncomplete, kComplete };

SeqState Complete(const std::string& seq, std::string& out) {
  // seq starts with ESC.
  if (seq.size() == 1) return SeqState::kIncomplete;
  char intro = seq[1];
  if (intro != '[' && intro != 'O') {
    out = seq;  // ESC followed by something else: pass both on unchanged
    return SeqState::kComplete;
  }
  if (seq.size() == 2) return SeqState::kIncomplete;
  char c = seq.back();
  if (intro == 'O') {
    switch (c) {
      case 'A': case 'B': case 'C': case 'D': case 'H':
        out = std::string{kEsc, '[', c};
        break;
      case 'F':
        out = std::string{kEsc, '[', 'K'};
        break;
      default:
        out = seq;
    }
    return SeqState::kComplete;
  }
  // ESC [ ...
  if (std::isdigit(static_cast<unsigned char>(c)) || c == ';') {
    if (seq.size() > 8) {
      out = seq;
      return SeqState::kComplete;
    }
    return SeqState::kIncomplete;
  }
  if (seq.size() == 3) {
    out = c == 'F' ? std::string{kEsc, '[', 'K'} : seq;
    return SeqState::kComplete;
  }
  if (c == '~') {
    std::string num = seq.substr(2, seq.size() - 3);
    if (num == "1" || num == "7") out = std::string{kEsc, '[', 'H'};
    else if (num == "4" || num == "8") out = std::string{kEsc, '[', 'K'};
    else out = seq;
    return SeqState::kComplete;
  }
  out = seq;
  return SeqState::kComplete;
}
}  // namespace

void InputNormaliser::Release(std::string_view bytes) {
  for (unsigned char b : bytes) ready_.push_back(b);
}

void InputNormaliser::Feed(std::string_view raw, double now) {
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(raw[i]);
    if (!pending_.empty()) {
      pending_.push_back(static_cast<char>(b));
      std::string out;
      if (Complete(pending_, out) == SeqState::kComplete) {
        pending_.clear();
        // An ESC followed by a plain key is a lone ESC and that key: the key
        // still gets the line-end and DEL treatment below.
        if (out.size() == 2 && out[0] == kEsc && out[1] != '[' && out[1] != 'O') {
          Release(std::string_view(&kEsc, 1));
          --i;
          continue;
        }
        Release(out);
      }
      last_was_cr_ = false;
      continue;
    }
    switch (b) {
      case 27:
        pending_.assign(1, kEsc);
        pending_since_ = now;
        last_was_cr_ = false;
        break;
      case 13:
        ready_.push_back(13);
        last_was_cr_ = true;
        break;
      case 10:
        // CR LF is one Enter; a lone LF (some clients) is Enter too.
        if (!last_was_cr_) ready_.push_back(13);
        last_was_cr_ = false;
        break;
      case 0:
        // CR NUL is telnet's Enter; NUL on its own carries nothing.
        last_was_cr_ = false;
        break;
      case 127:
        ready_.push_back(8);
        last_was_cr_ = false;
        break;
      default:
        ready_.push_back(b);
        last_was_cr_ = false;
        break;
    }
  }
}

bool InputNormaliser::Ready(double now) {
  if (!pending_.empty() && HoldRemaining(now) <= 0) {
    Release(pending_);
    pending_.clear();
  }
  return !ready_.empty();
}

int InputNormaliser::Pop() {
  if (ready_.empty()) return -1;
  int b = ready_.front();
  ready_.pop_front();
  return b;
}

void InputNormaliser::Clear() {
  ready_.clear();
  pending_.clear();
  // A line end's LF still to come belongs to the Enter just dropped or read,
  // not to a new one.
}

double InputNormaliser::HoldRemaining(double now) const {
  if (pending_.empty()) return -1;
  double held = now - pending_since_;
  if (held < 0) held += 86400;  // the day clock passed midnight
  double left = kHoldSeconds - held;
  return left < 0 ? 0 : left;
}

bool MemoryConnection::DataWaiting() { return input_.Ready(DayClock()); }

int MemoryConnection::ReadChar() { return input_.Pop(); }

double MemoryConnection::HoldSeconds() { return input_.HoldRemaining(DayClock()); }

void MemoryConnection::Send(std::string_view bytes) {
  if (carrier_lost_) return;  // a dead line takes nothing
  sent_.append(bytes);
}

void MemoryConnection::Feed(std::string_view raw) { input_.Feed(raw, DayClock()); }

std::string MemoryConnection::TakeSent() {
  std::string out;
  out.swap(sent_);
  return out;
}

}  // namespace krv
