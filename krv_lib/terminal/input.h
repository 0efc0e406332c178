// Input layer: keys from the caller and the sysop merged into visit.InKey,
// with the field editor, the sysop keys and the 300-second time-out.
#pragma once

#include <string>
#include <string_view>

#include "krv_lib/platform/colour.h"

namespace krv {

// The keys a read takes; any other is passed over. Letters count in either
// case.
enum class KeyClass {
  kAny = 0,
  kAlphanumeric = 1,  // letters, digits and space
  kLetters = 2,       // letters and space
  kDigits = 3,
};

// How a field echoes a typed character to the caller: at the caller's
// cursor, or with the cursor placed first.
enum class FieldEcho { kAtCursor = 0, kPositioned = 1 };

// Result in visit.InKey. In a field input `col` is updated to the column
// after the field's text. `preset` is the field's default text, which the
// first typed character replaces; for a one-key read (max_len 1, row -1) it
// is a prompt written first.
void ReadInput(int row, int& col, Colour fg, Colour bg, int max_len, KeyClass keys, FieldEcho echo,
               std::string_view preset = {});
void GetKey(KeyClass keys, std::string_view prompt = {});
// The last whole key the caller has sent (the earlier ones of a burst are
// dropped); InKey unchanged when nothing came.
std::string ReadRemoteKey();
// One look at both keyboards without waiting: the caller's last key when one
// came, else the sysop's; InKey holds it (empty when neither typed).
std::string PollKeys();
// The caller's next whole key, leaving the rest of a burst for the next call,
// where every key typed counts (a field, the chat); InKey unchanged when
// nothing came.
std::string NextRemoteKey();

// Seconds without a key after which the visit ends.
inline constexpr int kInactivitySeconds = 300;

}  // namespace krv
