// Device search: one tick of Timer_FindZarvel. Finds a unit in bootloader
// mode, checks its kind against the job and starts the worker that fits.
#pragma once

#include <string>

#include "link/job_window.h"
#include "link/worker_thread.h"

namespace tavlin {

// Pause after a failed attempt (handshake, wrong kind), milliseconds. It is
// taken after the timer has been re-armed, so an attempt repeats every ~3 s.
inline constexpr std::uint32_t kSearchRetryPauseMs = 2000;

// Runs one tick on the window's thread (the body of Timer_FindZarvelTimer).
void FindZarvelTimerTick(SearchWindow& window, const JobEnvironment& env);

// Elapsed search time as the hint shows it: minutes ":" seconds, each with a
// leading "0" below 10; the minutes are not bounded (6000 s -> "100:00").
std::string SearchTimeText(int seconds);

}  // namespace tavlin
