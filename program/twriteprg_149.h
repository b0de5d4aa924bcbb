#pragma once

#include "link/worker_thread.h"

namespace tavlin {

class TWritePRG_149 : public WorkerThread {
 public:
  TWritePRG_149(JobWindow& window, const JobEnvironment& env);
  void Execute() override;
};

}  // namespace tavlin
