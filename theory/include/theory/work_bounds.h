#pragma once
// What each function of the theory takes on before it computes: the answers it is
// handed come from folders and sweeps that anyone may have edited, so a size, a grid or
// a number of steps is checked against these bounds first. A function whose work would
// pass them, or whose answers leave the range in which its model is defined, computes
// nothing and says so in its result (NaN values, or an empty table where its header
// says), so that the caller can leave the theory out with a note.

#include <cstddef>

namespace theory {

// The most states a table of probabilities holds (8 MiB of doubles each).
inline constexpr double MOST_STATES = 1 << 20;
// The most points of a time grid (the renewal equations' grids).
inline constexpr double MOST_GRID_POINTS = 4e6;
// The most elementary updates (a state or grid point times a step or a cell) one
// function does: about a second's work.
inline constexpr double MOST_WORK = 4e8;

// Whether `count` items (states, points) fit the bound `most`; false for a count that
// is negative or not a number.
inline bool within(double count, double most)
{
    return count >= 0.0 && count <= most;
}

} // namespace theory
