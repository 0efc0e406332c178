// The game's two ways of writing: at a place, or on from where the last write
// ended. Both go through the output layer, so the caller sees the same.
#pragma once

#include <string>
#include <utility>

#include "krv_lib/terminal/output.h"
#include "session_state.h"

namespace vl {

// `count` copies of the code-page-437 character `code`.
inline std::string Glyphs(int count, int code) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

}  // namespace vl
