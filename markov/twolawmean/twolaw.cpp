#include "twolaw.h"

#include "data_file.h"
#include "run_transaction.h"
#include "timegrid.h"

void survivors_reset(SurvivorCounts& survivors, std::int32_t samples)
{
    survivors.samples = samples;
    for (std::int32_t& count : survivors.extinctions)
        count = 0;
}

void survivors_alive(const SurvivorCounts& survivors, AliveCounts& alive)
{
    // At most `samples` extinctions are counted, so no difference leaves the 32-bit range.
    std::int32_t extinct = 0;
    alive[0] = survivors.samples;
    for (std::int32_t k = 1; k <= GRID_CELLS; ++k) {
        // A running sum suffices, as extinction is final: 5 samples with one extinction at cell 2
        // and two at cell 4 give 5, 4, 4, 2.
        extinct = extinct + survivors.extinctions[k];
        alive[k] = survivors.samples - extinct;
    }
}

void write_conditional_average(const TimeGrid& grid, const SurvivorCounts& survivors, const char* name,
                               std::int32_t initial_size)
{
    // 120 KiB with the counts: outside the stack, which may be as small as 256 KiB.
    static GridSums sums;
    time_grid_sums(grid, sums);
    static AliveCounts alive;
    survivors_alive(survivors, alive);
    DataFile file = open_file(name);
    write_to(file, "0.0\t %d\n", static_cast<int>(initial_size));
    for (std::int32_t k = 1; k <= GRID_CELLS && alive[k] > 0; ++k)
        write_to(file, "%5.3f\t %f\n", grid_time(grid, k),
                 static_cast<double>(sums[k]) / static_cast<double>(alive[k]));
    close_file(file);
}
