// Byte layout helpers for the fixed-length record files: little-endian two's
// complement integers and space-padded text at fixed offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl::record_fields {

// `text` cut to `width` bytes, padded on the right with spaces.
std::string Padded(std::string_view text, std::size_t width);

void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value);
void PutInt16(std::string& bytes, std::size_t offset, std::int16_t value);
void PutText(std::string& bytes, std::size_t offset, std::size_t width, std::string_view text);

std::int32_t GetInt32(std::string_view bytes, std::size_t offset);
std::int16_t GetInt16(std::string_view bytes, std::size_t offset);
// The field's bytes exactly as stored (padding included).
std::string GetText(std::string_view bytes, std::size_t offset, std::size_t width);

// Text without its trailing spaces.
std::string TrimRight(std::string_view text);

}  // namespace vl::record_fields
