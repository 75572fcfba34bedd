#include "timegrid.h"

#include "files.h"

void time_grid_reset(TimeGrid& grid, double observation_time)
{
    grid.unit = observation_time / 10000.0;
    for (std::int32_t k = 0; k <= GRID_CELLS; ++k)
        grid.cells[k] = 0;
    grid.next_cell = 1;
}

void time_grid_start_sample(TimeGrid& grid)
{
    grid.next_cell = 1;
}

void time_grid_advance(TimeGrid& grid, double event_time, std::int32_t held_size)
{
    while (grid.next_cell <= GRID_CELLS && grid_time(grid, grid.next_cell) < event_time) {
        grid.cells[grid.next_cell] += static_cast<std::uint64_t>(static_cast<std::int64_t>(held_size));
        grid.next_cell = grid.next_cell + 1;
    }
}

void time_grid_write_average(const TimeGrid& grid, const char* name, std::int32_t initial_size,
                             std::int32_t samples)
{
    DataFile file = open_file(name);
    write_to(file, "0.0\t %d\n", static_cast<int>(initial_size));
    for (std::int32_t k = 1; k <= GRID_CELLS; ++k)
        write_to(file, "%5.3f\t %f\n", grid_time(grid, k),
                 static_cast<double>(grid.cells[k]) / static_cast<double>(samples));
    close_file(file);
}
