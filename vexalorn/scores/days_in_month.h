#pragma once

namespace vl {

// Days of the current month (leap years by the Gregorian rule).
int DaysInMonth();

}  // namespace vl
