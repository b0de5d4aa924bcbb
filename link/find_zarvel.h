// Device search: one tick of Timer_FindZarvel. Finds a unit in bootloader
// mode, checks its kind against the job and starts the worker that fits.
#pragma once

#include "link/job_window.h"
#include "link/worker_thread.h"

namespace tavlin {

// Runs one tick on the window's thread (the body of Timer_FindZarvelTimer).
void FindZarvelTimerTick(SearchWindow& window, const JobEnvironment& env);

}  // namespace tavlin
