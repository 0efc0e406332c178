// Looking through what a door sent.
#pragma once

#include <string>

// How often `part` stands in `text`, overlapping ones too.
inline int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}
