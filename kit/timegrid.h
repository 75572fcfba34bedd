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

constexpr std::int32_t GRID_CELLS = 10000;

// How far from a whole number an event's guessed place on the grid must be for the
// guess to stand without comparisons (2^-20 of a cell).
constexpr double GUESS_MARGIN = 0x1p-20;

// Cell k (1..GRID_CELLS) stands for the grid time k * unit. Sums are kept in 64 bits so
// that many large samples cannot wrap them.
struct TimeGrid {
    double unit;
    double cells_per_time; // 1 / unit, used only to guess a cell
    bool times_ordered;    // unit is positive and finite, so grid times grow with k
    bool guess_is_close;   // times are ordered and unit is a normal number (see below)
    // steps[k] is the sum of cell k minus that of cell k - 1, modulo 2^64. Index 0 is
    // unused (grid time 0 has no cell); GRID_CELLS + 1 takes off the runs that reach the
    // last cell.
    std::uint64_t steps[GRID_CELLS + 2];
    std::int32_t next_cell; // lowest cell not yet filled in this sample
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
inline std::int32_t first_cell_not_before_literal(const TimeGrid& grid, double event_time)
{
    std::int32_t c = grid.next_cell;
    while (c <= GRID_CELLS && grid_time(grid, c) < event_time)
        c = c + 1;
    return c;
}

// The same cell, found at once. With a positive finite unit the grid times never
// decrease with k (each product is rounded on its own, and rounding keeps the order),
// so the cells before the event form one run from next_cell, and the answer is the
// cell after the last one whose grid time is before the event (next_cell at the least).
// The event time times 1/unit, g, is the event's place on the grid within a few parts
// in 10^12 when the unit is a normal number: below 10^-11 of a cell over the 10001
// cells. A g at least 2^-20 of a cell away from every whole number therefore lies in
// the same cell as the event's exact place, and so does every rounded grid time, whose
// error is as small: the cells up to floor(g) are before the event, and the one after
// is not. Any other g (near a grid time, past the grid, not a number, or from a unit
// that is subnormal or not ordered) is settled by the exact comparisons on the grid
// times of its neighbours, and failing those by the literal search.
inline std::int32_t first_cell_not_before(const TimeGrid& grid, double event_time)
{
    double guess = event_time * grid.cells_per_time;
    std::int32_t c = GRID_CELLS;
    if (guess < static_cast<double>(GRID_CELLS)) [[likely]]
        c = guess > 0.0 ? static_cast<std::int32_t>(guess) : 0;
    // The answer is next_cell at the least.
    if (c < grid.next_cell - 1)
        c = grid.next_cell - 1;
    double cell = static_cast<double>(c);
    double within = guess - cell;
    if (grid.guess_is_close && within > GUESS_MARGIN && within < 1.0 - GUESS_MARGIN) [[likely]]
        return c + 1;
    if (grid.times_ordered) {
        if (c < grid.next_cell)
            c = grid.next_cell;
        cell = static_cast<double>(c);
        if (cell * grid.unit < event_time) {
            if (c == GRID_CELLS)
                return GRID_CELLS + 1;
            if (!((cell + 1.0) * grid.unit < event_time))
                return c + 1;
        } else if (c == grid.next_cell || (cell - 1.0) * grid.unit < event_time) {
            return c;
        }
    }
    return first_cell_not_before_literal(grid, event_time);
}

// Fills every unfilled cell whose grid time is strictly before the event time with the
// size held before the event; a grid time equal to an event time waits for the next one.
// An event that passes no grid time leaves next_cell where it is; its size still
// becomes the run's, and the next run's change at the same cell counts from it, so the
// cell ends with the size of the run that really reaches it.
inline void time_grid_advance(TimeGrid& grid, double event_time, std::int32_t held_size)
{
    if (grid.next_cell > GRID_CELLS)
        return;
    std::int32_t end = first_cell_not_before(grid, event_time);
    std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::int64_t>(held_size));
    grid.steps[grid.next_cell] += size - grid.run_size;
    grid.run_size = size;
    grid.next_cell = end;
}

// The sum of every cell, from the differences, the current sample counted as over.
void time_grid_sums(const TimeGrid& grid, GridSums& sums);

// Writes "averagex.dat"-style averages: the initial size at time 0, then cell / samples.
void time_grid_write_average(const TimeGrid& grid, const char* name, std::int32_t initial_size,
                             std::int32_t samples);
