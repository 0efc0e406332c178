// Small text functions for numbers, days and months.
#pragma once

#include <string>
#include <string_view>

namespace krv {

std::string FormatThousands(std::string_view digits);
// day 0 means today; the day used is written back.
std::string OrdinalDay(int& day);
// month 0 means the current month; the month used is written back.
std::string MonthName(int& month);

// "The decimal value the line begins with": leading spaces skipped, an
// optional sign, digits, an optional fraction; rounded half to even and held
// in 16 bits (clamped). A line that does not begin with a number gives 0.
int LeadingNumber(std::string_view text);

std::string Trim(std::string_view text);       // leading and trailing spaces
std::string UpperCase(std::string_view text);  // a-z only
std::string LowerCase(std::string_view text);  // A-Z only
// Spaces in front up to `width`; a longer text is returned whole.
std::string RightAlign(std::string_view text, int width);

}  // namespace krv
