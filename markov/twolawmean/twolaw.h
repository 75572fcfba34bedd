#pragma once
// The density-dependent branching process with two offspring laws: law p while the
// population is below the carrying capacity K, law q once it has reached K, and the
// per-cell count of the samples still alive that gives the average over survivors.

#include <cstdint>

#include "offspring.h"
#include "timegrid.h"

// The number of offspring of one of the n individuals (the dying one counted), for one
// fresh uniform variate, from the tables of p (below) and q (over).
inline std::int32_t offspring_variate_two_law(std::int32_t n, const OffspringTable& below,
                                              const OffspringTable& over, std::int32_t K)
{
    // A population of exactly K has reached the capacity.
    return offspring_variate(n < K ? below : over);
}

// The samples still alive at each grid time. A sample that dies out is no longer alive
// from its first unfilled cell to the last, so, as in the grid, only the cell where
// each extinction starts to count is kept, and the counts are formed after the last
// sample.
struct SurvivorCounts {
    std::int32_t samples;
    // extinctions[k]: the samples that count as extinct from cell k on (1..GRID_CELLS;
    // GRID_CELLS + 1 for those that died out after every cell was filled).
    std::int32_t extinctions[GRID_CELLS + 2];
};

// alive[k] (1..GRID_CELLS): the samples still alive at the grid time of cell k.
using AliveCounts = std::int32_t[GRID_CELLS + 1];

void survivors_reset(SurvivorCounts& survivors, std::int32_t samples);

// A sample that has just died out is no longer alive from its first unfilled cell on:
// an extinction exactly at a grid time counts as extinct there.
inline void survivors_record_extinction(SurvivorCounts& survivors, const TimeGrid& grid)
{
    survivors.extinctions[grid.next_cell] += 1;
}

void survivors_alive(const SurvivorCounts& survivors, AliveCounts& alive);

// The initial size at time 0, then the average over the surviving samples, up to the
// first grid time at which none is left.
void write_conditional_average(const TimeGrid& grid, const SurvivorCounts& survivors, const char* name,
                               std::int32_t initial_size);
