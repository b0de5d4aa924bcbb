// The calendar fields of a moment in the PC's local time zone. The C library
// spells the thread-safe conversion differently on each system, so each has
// its own file (local_time_posix.cpp, local_time_win32.cpp).
#pragma once

#include <ctime>

namespace tavlin {

// Local calendar fields of `t`; all zero when the system cannot convert it.
std::tm LocalCalendar(std::time_t t);

}  // namespace tavlin
