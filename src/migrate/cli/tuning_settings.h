// Works out the numbers a run uses (orchestrator::TuningSettings) from the
// tuning options: computed defaults for the write slots and blob copies, and
// a floor of 1 on most counts.
#pragma once

#include <cstdint>

#include "migrate/cli/cli.h"
#include "migrate/orchestrator/tuning_settings.h"

namespace migrate::cli {

// The number of CPUs this process may run on (its CPU affinity); 1 when the
// operating system cannot say.
std::uint64_t available_cpus();

// REQUIRES: cpus >= 1.
orchestrator::TuningSettings tuning_settings(const TuningArgs& args, std::uint64_t cpus);

}  // namespace migrate::cli
