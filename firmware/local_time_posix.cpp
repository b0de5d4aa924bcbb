/*
 * Calendar fields via localtime_r; all zero when the conversion fails.
 */
#include "firmware/local_time.h"

namespace tavlin {

std::tm LocalCalendar(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return std::tm{};
  return tm;
}

}  // namespace tavlin
