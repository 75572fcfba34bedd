#pragma once
// The growth that a Markov branching process with offspring mean m and variance
// sigma2 predicts for its size by the time t: the mean growth factor
// exp((m - 1) * lambda * t), or, for a critical law (m exactly 1, which never grows on
// average), the linear growth lambda * sigma2 * t / 2 of the surviving paths.

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "refusals.h"

inline double normalising_growth(double t, double lambda, double m, double sigma2)
{
    if (m == 1.0)
        return ((lambda * sigma2) * t) / 2;
    return std::exp(((m - 1) * lambda) * t);
}

// The size n divided by N0 * g. A growth so small (but not 0) that the quotient passes
// the largest double cannot normalise either; as it shows only on the way, it ends the
// run as a size beyond the 32-bit range does, before the value is written.
inline double normalised_size(std::int32_t n, double g, std::int32_t N0)
{
    double value = static_cast<double>(n) / (g * static_cast<double>(N0));
    if (!std::isfinite(value))
        refuse_at(NO_ANSWER, "the normalised size passed %g, the largest value a run can hold", DBL_MAX);
    return value;
}
