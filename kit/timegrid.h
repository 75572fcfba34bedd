#pragma once
// The mean size of many samples on 10000 equally spaced grid times: each sample pours
// the size it holds into every cell whose time its events pass, and the averages are
// written once after the last sample.

#include <cstdint>

constexpr std::int32_t GRID_CELLS = 10000;

// Cell k (1..GRID_CELLS) stands for the grid time k * unit. Sums are kept in 64 bits so
// that many large samples cannot wrap them.
struct TimeGrid {
    double unit;
    std::uint64_t cells[GRID_CELLS + 1]; // index 0 unused: grid time 0 has no cell
    std::int32_t next_cell;              // lowest cell not yet filled in this sample
};

// unit = observation time / 10000; every cell 0.
void time_grid_reset(TimeGrid& grid, double observation_time);

void time_grid_start_sample(TimeGrid& grid);

// Fills every unfilled cell whose grid time is strictly before the event time with the
// size held before the event; a grid time equal to an event time waits for the next one.
void time_grid_advance(TimeGrid& grid, double event_time, std::int32_t held_size);

// Writes "averagex.dat"-style averages: the initial size at time 0, then cell / samples.
void time_grid_write_average(const TimeGrid& grid, const char* name, std::int32_t initial_size,
                             std::int32_t samples);

// The grid time of cell k, always formed afresh, never accumulated.
inline double grid_time(const TimeGrid& grid, std::int32_t k)
{
    return static_cast<double>(k) * grid.unit;
}
