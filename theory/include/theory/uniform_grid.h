#pragma once

namespace theory {
// The programs' randomness as it is realised: every uniform variate is U = 1 - r/32768
// for a raw value r equally likely in 0..32767, so U takes the 32768 values k/32768,
// k = 1..32768. The theory of a model as the programs simulate it uses these values in
// place of the nominal probabilities and exponential moments.

constexpr double UNIFORM_GRID_POINTS = 32768.0;

// P(U < q), the probability of an event that a program decides by the strict test
// U < q: the number of k in 1..32768 with k/32768 < q, over 32768, which is
// (ceil(32768 q) - 1) / 32768 for 0 < q <= 1, 0 for q <= 0 and 1 for q > 1.
// It falls short of q by up to 2^-15.
double grid_probability(double q);

// E[-ln U] = -(1/32768) sum_{k=1}^{32768} ln(k/32768) = 1 - 1.87e-4: the mean waiting
// time at total rate R is this over R, not 1/R.
double grid_exponential_mean();

// E[(ln U)^2] over the same grid, about 2: the second moment of the waiting time at
// total rate R is this over R^2.
double grid_exponential_second_moment();

// The rate an exponential clock of nominal rate R runs at on the grid, to first order:
// R / E[-ln U], so that the mean waiting time agrees.
double grid_rate(double rate);

} // namespace theory
