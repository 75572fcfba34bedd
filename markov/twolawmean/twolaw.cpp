#include "twolaw.h"

#include "dialogue.h"

std::int32_t sample_offspring_two_law(std::int32_t n, const OffspringLaw& p, const OffspringLaw& q,
                                      std::int32_t K, double x)
{
    // A population of exactly K has reached the capacity.
    return sample_offspring(n < K ? p : q, x);
}

void survivors_reset(SurvivorCounts& survivors, std::int32_t samples)
{
    for (std::int32_t k = 0; k <= GRID_CELLS; ++k)
        survivors.alive[k] = samples;
}

void survivors_record_extinction(SurvivorCounts& survivors, const TimeGrid& grid)
{
    for (std::int32_t k = grid.next_cell; k <= GRID_CELLS; ++k)
        survivors.alive[k] = survivors.alive[k] - 1;
}

void write_conditional_average(const TimeGrid& grid, const SurvivorCounts& survivors, const char* name,
                               std::int32_t initial_size)
{
    DataFile file = open_file(name);
    write_to(file, "0.0\t %d\n", static_cast<int>(initial_size));
    for (std::int32_t k = 1; k <= GRID_CELLS && survivors.alive[k] > 0; ++k)
        write_to(file, "%5.3f\t %f\n", grid_time(grid, k),
                 static_cast<double>(grid.cells[k]) / static_cast<double>(survivors.alive[k]));
    close_file(file);
}
