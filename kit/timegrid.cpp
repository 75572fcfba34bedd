/*
 * Closes each sample's open run and, after the last sample, adds up the differences and writes the
 * averages. A reset comes first, then a sample start before each further sample.
 */
#include "timegrid.h"

#include <cfloat>

#include "data_file.h"
#include "run_transaction.h"

void time_grid_reset(TimeGrid& grid, double observation_time)
{
    grid.unit = observation_time / 10000.0;
    grid.cells_per_time = 1.0 / grid.unit;
    // An infinite unit fails the upper bound, and not-a-number fails both comparisons.
    grid.times_ordered = grid.unit > 0.0 && grid.unit <= DBL_MAX;
    grid.guess_is_close = grid.times_ordered && grid.unit >= DBL_MIN;
    for (std::uint64_t& step : grid.steps)
        step = 0;
    grid.next_cell = 1;
    grid.run_size = 0;
    time_grid_start_sample(grid);
}

void time_grid_start_sample(TimeGrid& grid)
{
    // Needs the old run_size and next_cell, so it precedes their resets; a full sample lands on
    // index GRID_CELLS + 1.
    grid.steps[grid.next_cell] -= grid.run_size;
    grid.run_size = 0;
    grid.next_cell = 1;
}

void time_grid_sums(const TimeGrid& grid, GridSums& sums)
{
    std::uint64_t sum = 0;
    sums[0] = 0;
    for (std::int32_t k = 1; k <= GRID_CELLS; ++k) {
        sum += grid.steps[k];
        // The last run is still open in steps: with size 5 in cells 1 to 3, next_cell is 4 and the
        // sum drops from 5 to 0 there.
        if (k == grid.next_cell)
            sum -= grid.run_size;
        sums[k] = sum;
    }
}

void time_grid_write_average(const TimeGrid& grid, const char* name, std::int32_t initial_size,
                             std::int32_t samples)
{
    // 80 KiB: outside the stack, which may be as small as 256 KiB.
    static GridSums sums;
    time_grid_sums(grid, sums);
    DataFile file = open_file(name);
    write_to(file, "0.0\t %d\n", static_cast<int>(initial_size));
    for (std::int32_t k = 1; k <= GRID_CELLS; ++k)
        write_to(file, "%5.3f\t %f\n", grid_time(grid, k),
                 static_cast<double>(sums[k]) / static_cast<double>(samples));
    close_file(file);
}
