#pragma once
// Bands of sampling error: where a quantity formed from S independent samples falls
// with a given probability (its level), around the value the theory gives it. The
// pictures shade them around a theory curve, and the validation holds the same
// quantities against them, so both speak of one band.

namespace theory {

struct Band {
    double low;
    double high;
};

// The quantile z of the standard normal law, P(Z <= z) = p, for 0 < p < 1: a rational
// first guess refined by Halley's step on erfc, to within a few units in the last place.
double normal_quantile(double p);

// The share X/n of n samples, each counted with probability q (X binomial): the central
// band of probability at least `level` from the binomial law's own quantiles,
//   low  = k_low / n,  k_low  the smallest k with P(X <= k) >= (1 - level) / 2,
//   high = k_high / n, k_high the smallest k with P(X <= k) >= (1 + level) / 2.
// Being exact it stays inside [0, 1] and keeps its skew near 0 and 1, where the normal
// approximation does not. An empirical distribution function at t is such a share,
// with q = F(t).
Band binomial_share_band(double q, long n, double level);

// The count X of n samples that fall into a cell of probability q (a bin of a
// histogram): n times the share band.
Band binomial_count_band(double q, long n, double level);

// The mean of n independent samples of a quantity with mean `mean` and variance
// `variance`: mean -+ z sqrt(variance / n), z = normal_quantile((1 + level) / 2), the
// normal approximation of the central limit theorem. n need not be whole (the expected
// number of samples alive, for a mean over those alive).
Band mean_band(double mean, double variance, double n, double level);

} // namespace theory
