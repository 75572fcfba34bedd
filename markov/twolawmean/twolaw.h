#pragma once
// The density-dependent branching process with two offspring laws: law p while the
// population is below the carrying capacity K, law q once it has reached K, and the
// per-cell count of the samples still alive that gives the average over survivors.

#include <cstdint>

#include "offspring.h"
#include "timegrid.h"

// The number of offspring of one of the n individuals (the dying one counted) for the
// fresh uniform variate x.
std::int32_t sample_offspring_two_law(std::int32_t n, const OffspringLaw& p, const OffspringLaw& q,
                                      std::int32_t K, double x);

// alive[k] (1..GRID_CELLS): the samples still alive at the grid time of cell k.
struct SurvivorCounts {
    std::int32_t alive[GRID_CELLS + 1]; // index 0 unused, as in the grid
};

void survivors_reset(SurvivorCounts& survivors, std::int32_t samples);

// A sample that has just died out is no longer alive from its first unfilled cell on:
// an extinction exactly at a grid time counts as extinct there.
void survivors_record_extinction(SurvivorCounts& survivors, const TimeGrid& grid);

// The initial size at time 0, then the average over the surviving samples, up to the
// first grid time at which none is left.
void write_conditional_average(const TimeGrid& grid, const SurvivorCounts& survivors, const char* name,
                               std::int32_t initial_size);
