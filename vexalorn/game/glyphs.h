// Runs of one code-page-437 character, for the board's frames and banners.
#pragma once

#include <cstddef>
#include <string>

namespace vl {

// `count` copies of the code-page-437 character `code`.
inline std::string Glyphs(int count, int code) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

}  // namespace vl
