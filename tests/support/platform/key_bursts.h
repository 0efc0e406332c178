// Random bursts of a caller's input for the tests that throw junk at the door:
// whole keys in every form terminals send them, fragments of escape
// sequences, NUL, DEL and high bytes, strung together so that where each key
// ends is never in doubt, each with the key the door must make of it.
#pragma once

#include <string>
#include <vector>

struct KeyToken {
  std::string raw;         // the bytes on the line
  std::string normalised;  // the whole key the line hands on; empty for none
  std::string in_key;      // what the input layer leaves in InKey for it
  bool fragment = false;   // the start of a sequence whose rest never came
};

// Cursor, Home and End keys in their many forms.
std::vector<KeyToken> CursorKeyTokens();
// What no key logic may take for a letter: escape-sequence fragments, other
// sequences, NUL, DEL and a high byte.
std::vector<KeyToken> JunkTokens();
// Each of `chars` as an ordinary key.
std::vector<KeyToken> CharTokens(const std::string& chars);
// All of the above: cursor keys, junk and `chars`.
std::vector<KeyToken> MixedTokens(const std::string& chars);

class BurstMaker {
 public:
  BurstMaker(unsigned seed, std::vector<KeyToken> pool);
  // `count` tokens drawn from the pool. A fragment is only ever followed by
  // a byte that cannot continue it, as on a real line, even by the first
  // token of the next burst.
  std::vector<KeyToken> Next(int count);

 private:
  unsigned Random(unsigned below);
  unsigned state_;
  std::vector<KeyToken> pool_;
  bool after_fragment_ = false;
};

// The tokens' bytes as one write.
std::string RawBytes(const std::vector<KeyToken>& tokens);
