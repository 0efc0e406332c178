#pragma once

namespace vl {

void ShowMonthCalendar(bool offer_ahead, int left_column);

// Day of the week of the 1st of `month` in `year`: 0 Sunday to 6 Saturday.
int FirstWeekday(int month, int year);

}  // namespace vl
