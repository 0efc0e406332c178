// The month calendar drawn over the tree area when an extra day may be
// chosen: a 43-column frame of five full weeks and a sixth week of one cell
// (two when a 31-day month begins on a Saturday), the legend and the
// sysop's extra-day allowance.
#include "vexalorn/scores/calendar.h"

#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/days_in_month.h"

namespace vl {

using enum krv::Colour;

namespace {

constexpr char kDoubleH = '\xcd', kDoubleV = '\xba';
constexpr char kSingleH = '\xc4', kSingleV = '\xb3';
constexpr char kTopLeft = '\xc9', kTopRight = '\xbb', kTopTee = '\xd1';
constexpr char kBottomLeft = '\xc8', kBottomRight = '\xbc';
constexpr char kLeftTee = '\xc7', kRightTee = '\xb6', kCross = '\xc5', kUpTee = '\xc1';
constexpr char kCornerUpLeft = '\xd9';
constexpr krv::Colour kGridFg = krv::Colour::kLightBlue;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

struct ShownMark {
  char mark;
  krv::Colour fg;
};

ShownMark MarkOf(int day, bool offer_ahead) {
  if (day > game.Today && !offer_ahead) return {'U', kMagenta};
  if (game.DayMarks[static_cast<std::size_t>(day - 1)] == 'O') return {'O', kGreen};
  return {'X', kLightRed};
}

void DrawTitle() {
  int month = 0;
  const std::string name = krv::MonthName(month);
  int col = static_cast<int>(krv::RoundHalfEven(53.0 - static_cast<double>(name.size()) / 2.0));
  for (char letter : krv::UpperCase(name)) {
    krv::PutAt(2, col, kWhite, kBlack, std::string(1, letter) + " ");
    col += 2;
  }
}

// Written on from the end of the sixth week's cells. With two cells there is
// room for 28 columns of legend, so "Unplayable" gives way to "Later" (a "U"
// only ever marks a day after today).
void DrawLegend(int sixth_week_cells) {
  const bool full = sixth_week_cells == 1;
  krv::PutNext(kLightRed, kBlack, " X");
  krv::PutNext(kWhite, kBlack, "=");
  krv::PutNext(kLightCyan, kBlack, "Played ");
  krv::PutNext(kLightRed, kBlack, "O");
  krv::PutNext(kWhite, kBlack, "=");
  krv::PutNext(kLightCyan, kBlack, "Playable ");
  krv::PutNext(kLightRed, kBlack, "U");
  krv::PutNext(kWhite, kBlack, "=");
  krv::PutNext(kLightCyan, kBlack, full ? "Unplayable " : "Later");
  krv::PutNext(kLightBlue, kKeep, std::string(" ") + kDoubleV);
}

// `sixth_week_cells` is 1, or 2 when the 31st needs a cell of its own beside
// the 30th's. The legend follows the sixth week on its row.
void DrawGrid(int left, int sixth_week_cells) {
  const int x = left - 1;
  const std::string cell_h = Repeat(kSingleH, 5);
  std::string line = std::string(1, kTopLeft);
  for (int i = 0; i < 6; ++i) line += Repeat(kDoubleH, 5) + kTopTee;
  krv::PutAt(5, x, kGridFg, kBlack, line + Repeat(kDoubleH, 5) + kTopRight);

  std::string week = std::string(1, kDoubleV);
  for (int i = 0; i < 6; ++i) week += Repeat(' ', 5) + kSingleV;
  week += Repeat(' ', 5) + kDoubleV;
  std::string rule = std::string(1, kLeftTee);
  for (int i = 0; i < 6; ++i) rule += cell_h + kCross;
  rule += cell_h + kRightTee;
  for (int row = 6; row <= 14; ++row) krv::PutAt(row, x, kKeep, kKeep, row % 2 == 0 ? week : rule);

  line = std::string(1, kLeftTee);
  for (int i = 0; i < 6; ++i) line += cell_h + (i < sixth_week_cells ? kCross : kUpTee);
  krv::PutAt(15, x, kGridFg, kBlack, line + cell_h + kRightTee);

  line = std::string(1, kDoubleV);
  for (int i = 0; i < sixth_week_cells; ++i) line += Repeat(' ', 5) + kSingleV;
  krv::PutAt(16, x, kGridFg, kBlack, line);
  DrawLegend(sixth_week_cells);
  const int used = 1 + 6 * sixth_week_cells;  // columns taken by the sixth week so far

  line = std::string(1, kLeftTee);
  for (int i = 0; i < sixth_week_cells; ++i) line += cell_h + (i + 1 < sixth_week_cells ? kUpTee : kCornerUpLeft);
  krv::PutAt(17, x, kGridFg, kBlack, line + Repeat(' ', 42 - used) + kDoubleV);

  krv::PutAt(18, x, kGridFg, kBlack, std::string(1, kBottomLeft) + Repeat(kDoubleH, 41) + kBottomRight);
}

void DrawAllowance(int col) {
  krv::PutAt(17, col, kCyan, kBlack, "Sysop Allow's ");
  const int extra = game.MaxExtraDays;
  krv::PutNext(kWhite, kBlack, (extra < 10 ? "0" : "") + std::to_string(extra));
  krv::PutNext(kCyan, kBlack, " Make-Up Days");
}

void DrawDays(int left, int first_weekday, bool offer_ahead) {
  int row = 6;
  int col = left + 6 * first_weekday;
  const int days = DaysInMonth();
  for (int day = 1; day <= days; ++day) {
    krv::PutAt(row, col, day == game.Today ? kGrey : kWhite, kBlack, krv::RightAlign(std::to_string(day), 2));
    const ShownMark shown = MarkOf(day, offer_ahead);
    krv::PutNext(shown.fg, kKeep, std::string(" ") + shown.mark);
    if (col == left + 36) {
      col = left;
      row += 2;
    } else {
      col += 6;
    }
  }
}

}  // namespace

int FirstWeekday(int month, int year) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int weekday = 0;  // Sunday the 1st of January 1899
  for (int y = 1899; y < year; ++y) weekday += IsLeapYear(y) ? 2 : 1;
  weekday += kDaysBefore[month - 1];
  if (month > 2 && IsLeapYear(year)) weekday += 1;
  return weekday % 7;
}

void ShowMonthCalendar(bool offer_ahead, int left_column) {
  ClearTree();
  const int first = FirstWeekday(krv::MonthNumber(), krv::YearNumber());
  // Only a 31-day month that begins on a Saturday reaches a second cell in
  // the sixth week.
  const int sixth_week_cells = (first == 6 && DaysInMonth() == 31) ? 2 : 1;
  DrawTitle();
  krv::PutAt(4, left_column + 1, kYellow, kBlack, "Sun   Mon   Tue   Wed   Thu   Fri   Sat");
  DrawGrid(left_column, sixth_week_cells);
  DrawAllowance(sixth_week_cells == 1 ? left_column + 9 : left_column + 12);
  DrawDays(left_column, first, offer_ahead);
}

}  // namespace vl
