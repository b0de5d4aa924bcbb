#pragma once

#include "link/worker_thread.h"

namespace tavlin {

class TReadPRG_2419 : public WorkerThread {
 public:
  TReadPRG_2419(JobWindow& window, const JobEnvironment& env);
  void Execute() override;
};

}  // namespace tavlin
