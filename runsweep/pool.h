#pragma once
// The runs of a sweep carried out on this machine, several worker processes at once:
// each run an attempt in a folder of its own, filed as complete or failed when its
// program ends. Ctrl-C, SIGTERM or SIGHUP stop the workers, remove their unfinished
// attempts and end runsweep by the same signal, the complete runs kept.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "folder.h"

struct PoolOutcome {
    std::int64_t done;   // runs of the sweep complete or failed, those of earlier sweeps with them
    std::int64_t failed; // runs of `todo` that failed
};

// Runs every run of `todo` (indices into the plan's runs) on `jobs` workers, after
// removing the abandoned attempts in OUTDIR.
PoolOutcome run_pool(const Sweep& sweep, const std::vector<std::size_t>& todo, int jobs);
