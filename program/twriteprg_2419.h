#pragma once

#include "link/worker_thread.h"

namespace tavlin {

class TWritePRG_2419 : public WorkerThread {
 public:
  TWritePRG_2419(JobWindow& window, const JobEnvironment& env);
  void Execute() override;
};

}  // namespace tavlin
