/*
 * Turns entered probabilities into the laws that draws on the uniform grid give.
 * uniform_share_below counts grid points, realised_offspring_law takes differences of those
 * counts, and the moment functions weight the resulting shares.
 */
#include "realised_draws.h"

#include <algorithm>
#include <cmath>

double uniform_share_below(double c)
{
    // The test is strict, so c = 0.5 counts 16384 - 1 = 16383 points; c = 0 gives -1, which the
    // clamp raises to 0.
    double below = std::ceil(c * UNIFORM_GRID_POINTS) - 1.0;
    below = std::clamp(below, 0.0, static_cast<double>(UNIFORM_GRID_POINTS));
    return below / UNIFORM_GRID_POINTS;
}

OffspringShares realised_offspring_law(const std::array<double, 4>& entered)
{
    OffspringShares share{};
    double c = entered[0];
    double highest = c;
    double at_most_before = 0.0;
    for (int k = 0; k <= 3; ++k) {
        if (k > 0) {
            c = c + entered[k];
            // A negative entry lowers the running sum, yet an earlier, larger sum already stopped
            // the search; the maximum keeps every share nonnegative.
            highest = std::max(highest, c);
        }
        double at_most = uniform_share_below(highest);
        share[k] = at_most - at_most_before;
        at_most_before = at_most;
    }
    share[4] = 1.0 - at_most_before;
    return share;
}

double shares_mean(const OffspringShares& share)
{
    double mean = 0.0;
    for (int k = 1; k <= 4; ++k)
        mean += k * share[k];
    return mean;
}

double shares_factorial_moment(const OffspringShares& share)
{
    double moment = 0.0;
    for (int k = 2; k <= 4; ++k)
        moment += k * (k - 1) * share[k];
    return moment;
}

double mean_exponential_variate()
{
    double sum = 0.0;
    for (int j = 1; j <= UNIFORM_GRID_POINTS; ++j)
        sum += -std::log(static_cast<double>(j) / UNIFORM_GRID_POINTS);
    return sum / UNIFORM_GRID_POINTS;
}
