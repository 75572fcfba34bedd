/*
 * Works out probabilities and exponential moments for a uniform variable confined to the grid k /
 * UNIFORM_GRID_POINTS, with k starting at 1.
 */
#include "theory/uniform_grid.h"

#include <cmath>

namespace theory {

double grid_probability(double q)
{
    // Negated so that NaN also returns 0.
    if (!(q > 0.0))
        return 0.0;
    if (q > 1.0)
        return 1.0;
    // Counts the grid points strictly below q: products of 2.5 and 3 both give 2.
    return (std::ceil(UNIFORM_GRID_POINTS * q) - 1.0) / UNIFORM_GRID_POINTS;
}

namespace {

struct GridMoments {
    double first;
    double second;
};

GridMoments grid_moments()
{
    // Summed once, on the first call.
    static const GridMoments moments = [] {
        double first = 0.0;
        double second = 0.0;
        for (int k = 1; k <= 32768; ++k) {
            double e = -std::log(k / UNIFORM_GRID_POINTS);
            first += e;
            second += e * e;
        }
        return GridMoments{first / UNIFORM_GRID_POINTS, second / UNIFORM_GRID_POINTS};
    }();
    return moments;
}

} // namespace

double grid_exponential_mean()
{
    return grid_moments().first;
}

double grid_exponential_second_moment()
{
    return grid_moments().second;
}

double grid_rate(double rate)
{
    // Reciprocal of the mean of e / rate, e being the grid's -log value.
    return rate / grid_exponential_mean();
}

} // namespace theory
