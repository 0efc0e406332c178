#include "krv_lib/terminal/text_helpers.h"

#include <algorithm>
#include <charconv>

#include "krv_lib/platform/clock.h"

namespace krv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatThousands(std::string_view digits) {
  std::string_view t = digits.substr(std::min(digits.find_first_not_of(' '), digits.size()));
  if (t.size() <= 3) return std::string(t);
  size_t lead = t.size() % 3;
  std::string result(t.substr(0, lead));
  for (size_t i = lead; i < t.size(); i += 3) {
    result += ',';
    result += t.substr(i, 3);
  }
  if (!result.empty() && result[0] == ',') result.erase(0, 1);
  return result;
}

std::string OrdinalDay(int& day) {
  if (day == 0) day = DayOfMonth();
  if (day < 1 || day > 31) return {};
  const char* suffix = "th";
  switch (day) {
    case 1: case 21: case 31: suffix = "st"; break;
    case 2: case 22: suffix = "nd"; break;
    case 3: case 23: suffix = "rd"; break;
    default: break;
  }
  return std::to_string(day) + suffix;
}

std::string MonthName(int& month) {
  static const char* const kNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
  if (month == 0) month = MonthNumber();
  if (month < 1 || month > 12) return {};
  return kNames[month - 1];
}

int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it ("1E3"; "1E" is just 1).
  bool negative_exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative_exponent = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    } else {
      negative_exponent = false;
    }
  }
  // from_chars reads the C form whatever locale the console selected; it
  // takes no sign, and reports a value beyond double's range as an error.
  std::string_view number = text.substr(start, i - start);
  bool negative = number[0] == '-';
  if (number[0] == '+' || number[0] == '-') number.remove_prefix(1);
  double value = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
      std::errc::result_out_of_range)
    value = negative_exponent ? 0.0 : 1e300;
  if (negative) value = -value;
  if (value >= 32767.0) return 32767;
  if (value <= -32768.0) return -32768;
  return static_cast<int>(RoundHalfEven(value));
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string RightAlign(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
  return out;
}

}  // namespace krv
