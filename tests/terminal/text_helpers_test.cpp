#include <gtest/gtest.h>

#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/terminal/text_helpers.h"

namespace {

TEST(TextHelpers, FormatThousands) {
  const struct {
    std::string in, out;
  } cases[] = {
      {" 0", "0"},         {"999", "999"},         {"1000", "1,000"},
      {"1234", "1,234"},   {"123456", "123,456"},  {"1234567", "1,234,567"},
      {"   42100", "42,100"}, {"2147483647", "2,147,483,647"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(krv::FormatThousands(c.in), c.out) << c.in;
}

TEST(TextHelpers, OrdinalDay) {
  const struct {
    int day;
    std::string out;
  } cases[] = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
      {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {30, "30th"}, {31, "31st"},
      {32, ""},     {-1, ""},
  };
  for (const auto& c : cases) {
    int day = c.day;
    EXPECT_EQ(krv::OrdinalDay(day), c.out) << c.day;
    EXPECT_EQ(day, c.day);
  }
}

TEST(TextHelpers, ZeroMeansTodayAndIsWrittenBack) {
  krv::FakeClock clock{krv::CivilTime{2026, 2, 3, 9, 0, 0, 0.0}};
  krv::UseClock(&clock);
  int day = 0;
  int month = 0;
  EXPECT_EQ(krv::OrdinalDay(day), "3rd");
  EXPECT_EQ(day, 3);
  EXPECT_EQ(krv::MonthName(month), "February");
  EXPECT_EQ(month, 2);
  krv::UseClock(nullptr);
}

TEST(TextHelpers, MonthName) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int m = 1; m <= 12; ++m) {
    int month = m;
    EXPECT_EQ(krv::MonthName(month), names[m - 1]);
  }
  int month = 13;
  EXPECT_EQ(krv::MonthName(month), "");
  month = -2;
  EXPECT_EQ(krv::MonthName(month), "");
}

TEST(TextHelpers, LeadingNumber) {
  const struct {
    std::string in;
    int out;
  } cases[] = {
      {"12", 12},         {"  7 minutes", 7}, {"-3", -3},         {"+4", 4},
      {"2.5", 2},         {"3.5", 4},         {"-2.5", -2},       {".5", 0},
      {"1.51", 2},        {"1E3", 1000},      {"1e", 1},          {"2e-1", 0},
      {"99999", 32767},   {"-99999", -32768}, {"32767.6", 32767}, {"1e999", 32767},
      {"-1e999", -32768}, {"1e-999", 0},      {"abc", 0},         {"", 0},
      {"-", 0},           {"  .", 0},         {"5,000", 5},       {"\t5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(krv::LeadingNumber(c.in), c.out) << "\"" << c.in << "\"";
}

TEST(TextHelpers, TrimUpperCaseRightAlign) {
  EXPECT_EQ(krv::Trim("  a b  "), "a b");
  EXPECT_EQ(krv::Trim("   "), "");
  EXPECT_EQ(krv::Trim("\tx "), "\tx");
  EXPECT_EQ(krv::UpperCase("abz 09 AZ \x82"), "ABZ 09 AZ \x82");
  EXPECT_EQ(krv::RightAlign("42", 5), "   42");
  EXPECT_EQ(krv::RightAlign("123456", 3), "123456");
}

}  // namespace
