// The month calendar as the caller's terminal shows it.
#include <gtest/gtest.h>

#include <string>

#include "support/game/game_fixture.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/calendar.h"

namespace {

constexpr int kLeft = 36;  // where the hand loop puts the calendar

struct WeekdayCase {
  int month, year, weekday;
};

TEST(FirstWeekday, CountsFromSundayTheFirstOfJanuary1899) {
  const WeekdayCase cases[] = {
      {1, 1899, 0}, {2, 2026, 0}, {8, 2026, 6}, {11, 2025, 6},
      {3, 2024, 5},  // a leap year's March counts the 29th of February
      {3, 2023, 3}, {1, 2000, 6}, {3, 1900, 4},  // 1900 was no leap year
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vl::FirstWeekday(c.month, c.year), c.weekday) << c.month << "/" << c.year;
  }
}

class CalendarTest : public FreshGameTest {
 protected:
  void Show(krv::CivilTime now, int today, bool offer_ahead) {
    clock.Set(now);
    vl::game.Today = today;
    vl::ShowMonthCalendar(offer_ahead, kLeft);
    TakeSent();
  }
  std::string At(int row, int col, int count) { return caller_screen.Text(row, col, count); }
  unsigned char Cell(int row, int col) { return static_cast<unsigned char>(At(row, col, 1)[0]); }
};

TEST_F(CalendarTest, MonthBeginningOnSunday) {
  vl::game.DayMarks = std::string(31, 'O');
  vl::game.DayMarks[0] = 'X';
  vl::game.DayMarks[14] = 'X';  // played ahead, but not offered now
  vl::game.MaxExtraDays = 5;
  Show({2026, 2, 10, 9, 0, 0, 0.0}, 10, false);

  EXPECT_EQ(At(2, 49, 16), "F E B R U A R Y ");
  EXPECT_EQ(At(4, kLeft + 1, 39), "Sun   Mon   Tue   Wed   Thu   Fri   Sat");
  EXPECT_EQ(At(6, kLeft, 4), " 1 X");
  EXPECT_EQ(Cell(6, kLeft + 3), 'X');
  EXPECT_EQ(caller_screen.Foreground(6, kLeft + 3), 12);
  EXPECT_EQ(At(6, kLeft + 6, 4), " 2 O");
  EXPECT_EQ(caller_screen.Foreground(6, kLeft + 9), 2);
  EXPECT_EQ(At(8, kLeft + 12, 4), "10 O");                  // today, in grey
  EXPECT_EQ(caller_screen.Foreground(8, kLeft + 12), 7);
  EXPECT_EQ(caller_screen.Foreground(8, kLeft + 18), 15);
  EXPECT_EQ(At(8, kLeft + 18, 4), "11 U");                  // after today: not playable
  EXPECT_EQ(caller_screen.Foreground(8, kLeft + 21), 5);
  EXPECT_EQ(At(10, kLeft, 4), "15 U");
  EXPECT_EQ(At(12, kLeft + 36, 4), "28 U");                 // last day, a Saturday
  EXPECT_EQ(At(14, kLeft, 5), "     ");                     // no 29th

  EXPECT_EQ(Cell(5, kLeft - 1), 0xc9);
  EXPECT_EQ(Cell(5, kLeft + 41), 0xbb);
  EXPECT_EQ(Cell(15, kLeft + 5), 0xc5);
  EXPECT_EQ(Cell(15, kLeft + 11), 0xc1);
  EXPECT_EQ(Cell(16, kLeft + 5), 0xb3);
  EXPECT_EQ(At(16, kLeft + 6, 35), " X=Played O=Playable U=Unplayable  ");
  EXPECT_EQ(Cell(16, kLeft + 41), 0xba);
  EXPECT_EQ(Cell(17, kLeft + 5), 0xd9);
  EXPECT_EQ(At(17, kLeft + 9, 29), "Sysop Allow's 05 Make-Up Days");
  EXPECT_EQ(Cell(17, kLeft + 41), 0xba);
  EXPECT_EQ(Cell(18, kLeft - 1), 0xc8);
  EXPECT_EQ(Cell(18, kLeft + 41), 0xbc);
}

TEST_F(CalendarTest, PlayAheadShowsEveryDaysOwnMark) {
  vl::game.DayMarks = std::string(31, 'O');
  vl::game.DayMarks[14] = 'X';
  Show({2026, 2, 10, 9, 0, 0, 0.0}, 10, true);
  EXPECT_EQ(At(10, kLeft, 4), "15 X");
  EXPECT_EQ(caller_screen.Foreground(10, kLeft + 3), 12);
  EXPECT_EQ(At(10, kLeft + 6, 4), "16 O");
}

TEST_F(CalendarTest, ThirtyDayMonthBeginningOnSaturdayEndsInTheSixthWeek) {
  Show({2025, 11, 3, 9, 0, 0, 0.0}, 3, true);
  EXPECT_EQ(At(2, 49, 16), "N O V E M B E R ");
  EXPECT_EQ(At(6, kLeft + 36, 4), " 1 O");
  EXPECT_EQ(At(8, kLeft, 4), " 2 O");
  EXPECT_EQ(At(16, kLeft, 4), "30 O");
  EXPECT_EQ(At(16, kLeft + 6, 35), " X=Played O=Playable U=Unplayable  ");
}

// The 31st gets a cell of its own beside the 30th; the legend and the
// allowance move past it and the frame stays 43 columns wide.
TEST_F(CalendarTest, ThirtyFirstOfAMonthBeginningOnSaturdayHasItsOwnCell) {
  vl::game.MaxExtraDays = 0;
  Show({2026, 8, 3, 9, 0, 0, 0.0}, 3, true);
  EXPECT_EQ(At(2, 50, 12), "A U G U S T ");
  EXPECT_EQ(At(6, kLeft + 36, 4), " 1 O");
  EXPECT_EQ(At(16, kLeft, 4), "30 O");
  EXPECT_EQ(At(16, kLeft + 6, 4), "31 O");
  EXPECT_EQ(Cell(16, kLeft + 11), 0xb3);
  EXPECT_EQ(At(16, kLeft + 12, 29), " X=Played O=Playable U=Later ");
  EXPECT_EQ(Cell(16, kLeft + 41), 0xba);
  EXPECT_EQ(Cell(15, kLeft + 11), 0xc5);
  EXPECT_EQ(Cell(15, kLeft + 17), 0xc1);
  EXPECT_EQ(Cell(17, kLeft + 5), 0xc1);
  EXPECT_EQ(Cell(17, kLeft + 11), 0xd9);
  EXPECT_EQ(At(17, kLeft + 12, 29), "Sysop Allow's 00 Make-Up Days");
  EXPECT_EQ(Cell(17, kLeft + 41), 0xba);
}

TEST_F(CalendarTest, TitleIsCentredOnTheMonthsName) {
  const struct {
    int month;
    int col;
    const char* title;
  } cases[] = {{1, 50, "J A N U A R Y "}, {5, 52, "M A Y "}, {9, 48, "S E P T E M B E R "}};
  for (const auto& c : cases) {
    Show({2026, c.month, 1, 9, 0, 0, 0.0}, 1, true);
    EXPECT_EQ(At(2, c.col, static_cast<int>(std::string(c.title).size())), c.title) << c.month;
  }
}

}  // namespace
