#pragma once
// The mean size of many samples on 10000 equally spaced grid times: each sample pours
// the size it holds into every cell whose time its events pass, and the averages are
// written once after the last sample.
//
// The cells a sample fills at one event form one run of consecutive cells that all
// receive the same size, so the grid keeps the differences between neighbouring cells
// instead of the cells: a run adds its size at its first cell and takes it off at the
// cell after its last. The cell sums are formed from the differences in one pass after
// the last sample, in the same 64-bit arithmetic, and equal what filling cell by cell
// gives.

#include <cstdint>
#include <limits>

constexpr std::int32_t GRID_CELLS = 10000;

// Cell k (1..GRID_CELLS) stands for the grid time k * unit. Sums are kept in 64 bits so
// that many large samples cannot wrap them.
struct TimeGrid {
    double unit;
    double cells_per_time; // 1 / unit, used only to guess a cell
    bool times_ordered;    // unit is positive and finite, so grid times grow with k
    // steps[k] is the sum of cell k minus that of cell k - 1, modulo 2^64. Index 0 is
    // unused (grid time 0 has no cell); GRID_CELLS + 1 takes off the runs that reach the
    // last cell.
    std::uint64_t steps[GRID_CELLS + 2];
    std::int32_t next_cell; // lowest cell not yet filled in this sample
    // The grid time of next_cell, or infinity once every cell is filled: an event that
    // passes no grid time costs one comparison.
    double next_time;
    // The size the latest run of this sample poured in. The runs of a sample join end to
    // end, so each run changes steps only at its first cell (by its size minus that of
    // the run before), and the last run is taken off at next_cell when the sample is
    // over: at the next sample's start, or when the sums are formed.
    std::uint64_t run_size;
};

// The sum of every cell, from the differences: sums[k] for k in 1..GRID_CELLS.
using GridSums = std::uint64_t[GRID_CELLS + 1];

// unit = observation time / 10000; every cell 0.
void time_grid_reset(TimeGrid& grid, double observation_time);

// Closes the previous sample's last run.
void time_grid_start_sample(TimeGrid& grid);

// The grid time of cell k, always formed afresh, never accumulated.
inline double grid_time(const TimeGrid& grid, std::int32_t k)
{
    return static_cast<double>(k) * grid.unit;
}

// The cell-by-cell search for the first cell from next_cell on whose grid time is not
// before the event time, GRID_CELLS + 1 when there is none: the fill rule as it reads.
// Sets end_time to the grid time of that cell (infinity for GRID_CELLS + 1).
inline std::int32_t first_cell_not_before_literal(const TimeGrid& grid, double event_time, double& end_time)
{
    std::int32_t c = grid.next_cell;
    while (c <= GRID_CELLS && grid_time(grid, c) < event_time)
        c = c + 1;
    end_time = c <= GRID_CELLS ? grid_time(grid, c) : std::numeric_limits<double>::infinity();
    return c;
}

// The same cell, found at once. With a positive finite unit the grid times never
// decrease with k (each product is rounded on its own, and rounding keeps the order),
// so the cells before the event form one run from next_cell, and the answer is the one
// cell c whose grid time is not before the event while that of c - 1 is. The event time
// times 1/unit only guesses c; the guess stands once the exact comparisons on the grid
// times confirm it, and the literal search settles every other case. The grid time of
// next_cell must be before the event time.
inline std::int32_t first_cell_not_before(const TimeGrid& grid, double event_time, double& end_time)
{
    if (grid.times_ordered) {
        double guess = event_time * grid.cells_per_time;
        std::int32_t c = GRID_CELLS;
        if (guess < static_cast<double>(GRID_CELLS))
            c = static_cast<std::int32_t>(guess);
        if (c < grid.next_cell)
            c = grid.next_cell;
        double time_c = grid_time(grid, c);
        if (time_c < event_time) {
            if (c == GRID_CELLS) {
                end_time = std::numeric_limits<double>::infinity();
                return GRID_CELLS + 1;
            }
            double time_after = grid_time(grid, c + 1);
            if (!(time_after < event_time)) {
                end_time = time_after;
                return c + 1;
            }
        } else if (grid_time(grid, c - 1) < event_time) {
            end_time = time_c;
            return c;
        }
    }
    return first_cell_not_before_literal(grid, event_time, end_time);
}

// Fills every unfilled cell whose grid time is strictly before the event time with the
// size held before the event; a grid time equal to an event time waits for the next one.
inline void time_grid_advance(TimeGrid& grid, double event_time, std::int32_t held_size)
{
    if (!(grid.next_time < event_time))
        return;
    double end_time;
    std::int32_t end = first_cell_not_before(grid, event_time, end_time);
    std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::int64_t>(held_size));
    grid.steps[grid.next_cell] += size - grid.run_size;
    grid.run_size = size;
    grid.next_cell = end;
    grid.next_time = end_time;
}

// The sum of every cell, from the differences, the current sample counted as over.
void time_grid_sums(const TimeGrid& grid, GridSums& sums);

// Writes "averagex.dat"-style averages: the initial size at time 0, then cell / samples.
void time_grid_write_average(const TimeGrid& grid, const char* name, std::int32_t initial_size,
                             std::int32_t samples);
