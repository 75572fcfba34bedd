#pragma once
// The growth that a Markov branching process with offspring mean m and variance
// sigma2 predicts for its size by the time t: the mean growth factor
// exp((m - 1) * lambda * t), or, for a critical law (m exactly 1, which never grows on
// average), the linear growth lambda * sigma2 * t / 2 of the surviving paths.

#include <cmath>

inline double normalising_growth(double t, double lambda, double m, double sigma2)
{
    if (m == 1.0)
        return ((lambda * sigma2) * t) / 2;
    return std::exp(((m - 1) * lambda) * t);
}
