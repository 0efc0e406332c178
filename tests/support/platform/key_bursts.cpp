/*
 * Builds pools of KeyToken, each pairing raw line bytes with the key the door should make of them.
 * It then draws random sequences from a pool with a seeded linear congruential generator, so a
 * given seed always yields the same bursts. CursorKeyTokens, JunkTokens and CharTokens supply
 * pools, and MixedTokens concatenates all three. BurstMaker keeps after_fragment_ across calls to
 * Next, so a fragment at the end of one burst still limits the first token of the next. RawBytes
 * joins a burst into the single write a caller's line would deliver.
 */
#include "support/platform/key_bursts.h"

#include <utility>

namespace {
// Bytes that end any escape sequence still being collected.
bool BreaksASequence(unsigned char first) { return first < 0x20 || first >= 0x7f; }
}  // namespace

std::vector<KeyToken> CursorKeyTokens() {
  const std::string up = "\x1b[A", down = "\x1b[B", right = "\x1b[C", left = "\x1b[D";
  // In these tables "\x1b[K" stands for End, and every End form is normalised to it.
  const std::string home = "\x1b[H", end = "\x1b[K";
  return {
      {"\x1b[A", up, "ARROW_UP"},       {"\x1b[B", down, "ARROW_DN"},
      {"\x1b[C", right, "ARROW_RT"},    {"\x1b[D", left, "ARROW_LF"},
      {"\x1bOA", up, "ARROW_UP"},       {"\x1bOD", left, "ARROW_LF"},
      {"\x1b[1;5C", right, "ARROW_RT"}, {"\x1b[1;2D", left, "ARROW_LF"},
      {"\x1b[H", home, "HOME"},         {"\x1b[1~", home, "HOME"},
      {"\x1b[7~", home, "HOME"},        {"\x1bOH", home, "HOME"},
      {"\x1b[K", end, "END"},           {"\x1b[F", end, "END"},
      {"\x1b[4~", end, "END"},          {"\x1bOF", end, "END"},
  };
}

std::vector<KeyToken> JunkTokens() {
  // same gives a sequence the door passes on whole as its own key; fragment gives one marked as
  // cut off. NUL yields no key at all, and DEL is taken as a backspace.
  auto same = [](std::string raw) { return KeyToken{raw, raw, raw}; };
  auto fragment = [](std::string raw) { return KeyToken{raw, raw, raw, true}; };
  return {
      fragment("\x1b"),       fragment("\x1b["),      fragment("\x1bO"),
      fragment("\x1b[1;"),    same("\x1b[5~"),        same("\x1b[Z"),
      same("\x1bOP"),         same("\xff"),           {std::string(1, '\0'), "", ""},
      {"\x7f", "\b", "\b"},
  };
}

std::vector<KeyToken> CharTokens(const std::string& chars) {
  std::vector<KeyToken> tokens;
  for (char c : chars) tokens.push_back({std::string(1, c), std::string(1, c), std::string(1, c)});
  return tokens;
}

std::vector<KeyToken> MixedTokens(const std::string& chars) {
  std::vector<KeyToken> tokens = CursorKeyTokens();
  for (const auto& more : {JunkTokens(), CharTokens(chars)}) {
    tokens.insert(tokens.end(), more.begin(), more.end());
  }
  return tokens;
}

BurstMaker::BurstMaker(unsigned seed, std::vector<KeyToken> pool)
    : state_(seed), pool_(std::move(pool)) {}

unsigned BurstMaker::Random(unsigned below) {
  // The high bits are used because the low bits of a power-of-two-modulus generator like this one
  // repeat with short periods.
  state_ = state_ * 1103515245u + 12345u;
  return (state_ >> 16) % below;
}

std::vector<KeyToken> BurstMaker::Next(int count) {
  std::vector<KeyToken> tokens;
  while (static_cast<int>(tokens.size()) < count) {
    std::vector<const KeyToken*> allowed;
    for (const KeyToken& t : pool_) {
      // After a fragment only tokens whose first byte breaks a sequence qualify: after "\x1b[" a
      // cursor key (it starts with ESC), NUL, DEL or "\xff" may follow, but never a letter such as
      // 'h'.
      if (!after_fragment_ || BreaksASequence(t.raw[0])) allowed.push_back(&t);
    }
    // A pool with no breaking token leaves nothing allowed after a fragment, and the burst comes
    // back shorter than count.
    if (allowed.empty()) break;
    tokens.push_back(*allowed[Random(static_cast<unsigned>(allowed.size()))]);
    // The flag is kept in the object, so it carries into the next call of Next.
    after_fragment_ = tokens.back().fragment;
  }
  return tokens;
}

std::string RawBytes(const std::vector<KeyToken>& tokens) {
  std::string raw;
  for (const KeyToken& t : tokens) raw += t.raw;
  return raw;
}
