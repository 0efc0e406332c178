#include "vexalorn/scores/record_fields.h"

namespace vl::record_fields {

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
}

void PutInt16(std::string& bytes, std::size_t offset, std::int16_t value) {
  auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<char>(bits & 0xff);
  bytes[offset + 1] = static_cast<char>(bits >> 8);
}

void PutText(std::string& bytes, std::size_t offset, std::size_t width, std::string_view text) {
  bytes.replace(offset, width, Padded(text, width));
}

std::int32_t GetInt32(std::string_view bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

std::int16_t GetInt16(std::string_view bytes, std::size_t offset) {
  auto bits = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                         (static_cast<unsigned char>(bytes[offset + 1]) << 8));
  return static_cast<std::int16_t>(bits);
}

std::string GetText(std::string_view bytes, std::size_t offset, std::size_t width) {
  return std::string(bytes.substr(offset, width));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

}  // namespace vl::record_fields
