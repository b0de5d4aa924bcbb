// The PC's local time for the "Синхронизировать с ПК" fields; the only
// place of the settings code that reads the wall clock, injected from here.
#include <ctime>

#include "firmware/local_time.h"
#include "settings/boizarvel_presenter.h"

namespace tavlin {

LocalDateTime SystemLocalDateTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalCalendar(now);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace tavlin
