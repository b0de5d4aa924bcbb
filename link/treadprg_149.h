#pragma once

#include "link/worker_thread.h"

namespace tavlin {

class TReadPRG_149 : public WorkerThread {
 public:
  TReadPRG_149(JobWindow& window, const JobEnvironment& env);
  void Execute() override;
};

}  // namespace tavlin
