/*
 * Gives the number of days in the clock's current month.
 */
#include "vexalorn/scores/days_in_month.h"

#include "krv_lib/platform/clock.h"

namespace vl {

int DaysInMonth() {
  int month = krv::MonthNumber();
  int year = krv::YearNumber();
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      // For example, 1900 gives 28 days and 2000 gives 29.
      return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
      return 31;
  }
}

}  // namespace vl
