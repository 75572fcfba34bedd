#pragma once
// The random choices of the programs as they are realised. Every choice is made from
// one uniform variate U = 1 - r/32768, r a 15-bit raw value, so U takes the 32768
// values j/32768 (j = 1..32768), each with probability 1/32768. A nominal probability
// q is therefore realised as P(U < q), which differs from q by up to 2^-15, and the
// waiting time -ln U has a mean slightly below 1. The theory of each model is written
// for these realised laws.

#include <array>

constexpr int UNIFORM_GRID_POINTS = 32768;

// The law of one offspring count: share[k] is the probability of k offspring, 0..4.
using OffspringShares = std::array<double, 5>;

// P(U < c) = #{j in 1..32768 : j/32768 < c} / 32768 = clamp(ceil(32768 c) - 1, 0, 32768) / 32768.
// (32768 c is exact in double, so the count is exact.)
double uniform_share_below(double c);

// The law of the count that the cumulative search draws from the entered p(0)..p(3):
// with the running sums c(k) = ((p(0) + p(1)) + ...) + p(k) formed left to right in
// double, the count is the smallest k in 0..3 with U < c(k), else 4, so
// P(count <= k) = P(U < max(c(0), ..., c(k))) for k <= 3 and P(count <= 4) = 1.
// p(4) never steers the search and is not read. Even with p(4) = 0 the variate U = 1
// yields 4 whenever c(3) <= 1: that count then has the probability 1/32768.
OffspringShares realised_offspring_law(const std::array<double, 4>& entered);

// sum k share[k], and the factorial moment sum k (k - 1) share[k].
double shares_mean(const OffspringShares& share);
double shares_factorial_moment(const OffspringShares& share);

// E[-ln U] = -(1/32768) sum_{j=1}^{32768} ln(j/32768) = 1 - 1.87e-4 (by Stirling,
// 1 - ln(2 pi 32768) / (2 * 32768)): the mean of a waiting time (-ln U)/R is this over R.
double mean_exponential_variate();
