#pragma once

namespace vl {

void ShowMonthCalendar(bool offer_ahead, int left_column);

}  // namespace vl
