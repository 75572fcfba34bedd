// The time grid's difference array against the fill rule as it reads, cell by cell, and
// the survivor counts of the two-law process against their literal per-cell loop: long
// random event sequences whose times often fall exactly on a grid time or one ulp to
// either side of one, for units of every kind.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "timegrid.h"
#include "twolaw.h"

namespace {

// The grid as the fill rule reads: each event walks the cells it passes.
struct LiteralGrid {
    double unit;
    std::uint64_t cells[GRID_CELLS + 1];
    std::int32_t next_cell;
    std::int32_t alive[GRID_CELLS + 1];
};

void literal_reset(LiteralGrid& grid, double observation_time, std::int32_t samples)
{
    grid.unit = observation_time / 10000.0;
    for (std::int32_t k = 0; k <= GRID_CELLS; ++k) {
        grid.cells[k] = 0;
        grid.alive[k] = samples;
    }
}

void literal_advance(LiteralGrid& grid, double event_time, std::int32_t held_size)
{
    while (grid.next_cell <= GRID_CELLS && static_cast<double>(grid.next_cell) * grid.unit < event_time) {
        grid.cells[grid.next_cell] += static_cast<std::uint64_t>(static_cast<std::int64_t>(held_size));
        grid.next_cell = grid.next_cell + 1;
    }
}

void literal_extinction(LiteralGrid& grid)
{
    for (std::int32_t k = grid.next_cell; k <= GRID_CELLS; ++k)
        grid.alive[k] = grid.alive[k] - 1;
}

// Event times of one sample: mostly increasing by random waits, often landing exactly
// on a grid time or next to one, sometimes repeating a time, jumping far past the last
// grid time, or not being a number.
class EventTimes {
public:
    EventTimes(std::mt19937_64& random, double unit) : random_(random), unit_(unit) {}

    double next(double t)
    {
        std::uint32_t kind = pick(16);
        double k = static_cast<double>(pick(GRID_CELLS + 2));
        switch (kind) {
        case 0:
            return k * unit_; // exactly a grid time
        case 1:
            return std::nextafter(k * unit_, std::numeric_limits<double>::infinity());
        case 2:
            return std::nextafter(k * unit_, -std::numeric_limits<double>::infinity());
        case 3:
            return t; // a wait of zero
        case 4:
            return t + std::fabs(unit_) * 20000.0; // past the last grid time
        case 5:
            return pick(8) == 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        case 6: {
            // The grid time just after t, or one ulp around it.
            double c = std::floor(t / unit_) + 1.0;
            double at = c * unit_;
            std::uint32_t side = pick(3);
            return side == 0 ? at : std::nextafter(at, side == 1 ? -INFINITY : INFINITY);
        }
        default:
            return t + std::fabs(unit_) * std::exponential_distribution<double>(1.0 / (1.0 + pick(200)))(random_);
        }
    }

    std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

private:
    std::mt19937_64& random_;
    double unit_;
};

std::int32_t random_size(EventTimes& events)
{
    switch (events.pick(6)) {
    case 0:
        return 0;
    case 1:
        return 2000000000 - static_cast<std::int32_t>(events.pick(1000));
    case 2:
        return -static_cast<std::int32_t>(events.pick(1000)) - 1; // wraps, in both alike
    default:
        return static_cast<std::int32_t>(events.pick(5000));
    }
}

struct GridRun {
    double observation_time;
    std::int32_t samples;
};

TEST(GridFill, DifferenceArrayMatchesTheCellByCellFill)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Units that are exact and inexact, tiny and subnormal, huge, and those for which the
    // grid times are not ordered (0, negative, not a number, infinite).
    const GridRun runs[] = {{10.0, 300}, {5.0, 300},      {4.0, 300},     {3.0, 300},     {1.0 / 3.0, 300},
                        {7.77, 300}, {1e6, 200},      {1e-300, 200},  {4e-320, 200},  {1.7e308, 200},
                        {0.0, 50},   {-5.0, 50},      {nan, 50},      {inf, 50},      {2.0e-3, 200}};
    std::mt19937_64 random(20240601);
    static TimeGrid grid;
    static LiteralGrid literal;
    static SurvivorCounts survivors;
    for (const GridRun& run : runs) {
        time_grid_reset(grid, run.observation_time);
        literal_reset(literal, run.observation_time, run.samples);
        survivors_reset(survivors, run.samples);
        ASSERT_TRUE(std::bit_cast<std::uint64_t>(grid.unit) == std::bit_cast<std::uint64_t>(literal.unit));
        EventTimes events(random, literal.unit);
        for (std::int32_t s = 0; s < run.samples; ++s) {
            time_grid_start_sample(grid);
            literal.next_cell = 1;
            double t = 0.0;
            std::int32_t length = static_cast<std::int32_t>(events.pick(400));
            for (std::int32_t e = 0; e < length; ++e) {
                t = events.next(t);
                std::int32_t held = random_size(events);
                time_grid_advance(grid, t, held);
                literal_advance(literal, t, held);
                ASSERT_EQ(grid.next_cell, literal.next_cell)
                    << "T " << run.observation_time << ", sample " << s << ", event " << e << " at t "
                    << std::hexfloat << t;
                if (events.pick(100) == 0) {
                    survivors_record_extinction(survivors, grid);
                    literal_extinction(literal);
                    break;
                }
            }
        }
        GridSums sums;
        time_grid_sums(grid, sums);
        AliveCounts alive;
        survivors_alive(survivors, alive);
        for (std::int32_t k = 1; k <= GRID_CELLS; ++k) {
            ASSERT_EQ(sums[k], literal.cells[k]) << "T " << run.observation_time << ", cell " << k;
            ASSERT_EQ(alive[k], literal.alive[k]) << "T " << run.observation_time << ", cell " << k;
        }
    }
}

TEST(GridFill, EventsOnEveryGridTimeAndBesideIt)
{
    // One sample per unit and offset: each event exactly on the next grid time, one or two
    // ulps before or after it, or half and one and a half times the guess margin of a cell
    // before or after it, so that every guess of the cell is tested at its edge and on
    // both sides of the margin within which comparisons confirm it. Random observation
    // times give units whose reciprocal rounds either way.
    struct Offset {
        int ulps;
        double margins; // in guess margins of a cell
    };
    const Offset offsets[] = {{0, 0.0},  {-1, 0.0},  {1, 0.0},  {-2, 0.0}, {2, 0.0},
                              {0, 0.5}, {0, -0.5}, {0, 1.5}, {0, -1.5}};
    std::mt19937_64 random(77);
    std::vector<double> observation_times = {10.0, 5.0, 3.0, 0.7, 1e-5};
    for (std::int32_t i = 0; i < 40; ++i)
        observation_times.push_back(std::ldexp(1.0 + std::uniform_real_distribution<double>(0.0, 1.0)(random),
                                               static_cast<int>(random() % 40) - 20));
    static TimeGrid grid;
    static LiteralGrid literal;
    for (double observation_time : observation_times) {
        for (const Offset& offset : offsets) {
            time_grid_reset(grid, observation_time);
            literal_reset(literal, observation_time, 1);
            time_grid_start_sample(grid);
            literal.next_cell = 1;
            for (std::int32_t k = 1; k <= GRID_CELLS + 1; ++k) {
                double t = (static_cast<double>(k) + offset.margins * GUESS_MARGIN) * grid.unit;
                for (int u = 0; u < std::abs(offset.ulps); ++u)
                    t = std::nextafter(t, offset.ulps < 0 ? -INFINITY : INFINITY);
                time_grid_advance(grid, t, k);
                literal_advance(literal, t, k);
                ASSERT_EQ(grid.next_cell, literal.next_cell)
                    << "T " << std::hexfloat << observation_time << ", ulps " << offset.ulps << ", margins "
                    << offset.margins << ", k " << k;
            }
            GridSums sums;
            time_grid_sums(grid, sums);
            for (std::int32_t k = 1; k <= GRID_CELLS; ++k)
                ASSERT_EQ(sums[k], literal.cells[k])
                    << "T " << std::hexfloat << observation_time << ", ulps " << offset.ulps << ", margins "
                    << offset.margins << ", cell " << k;
        }
    }
}

} // namespace
