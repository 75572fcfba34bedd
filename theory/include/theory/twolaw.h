#pragma once
// The density-dependent Markov branching process of twolawmean: every individual lives
// an exponential time with rate lambda and is then replaced by 0, 2, 3 or 4 offspring,
// drawn from law p while the size n before the death is below the carrying capacity K
// and from law q once n >= K.
//
// As the program realises it: both laws are the laws that the cumulative search
// realises on the uniform grid (grid_branching_law), so U = 1 yields 4 offspring even
// when p(4) is 0, and the waiting time of the whole population is (-ln U)/(n lambda)
// with E[-ln U] = 1 - 1.87e-4 instead of 1. The theory takes the process as Markov with
// the rate lambda' = grid_rate(lambda) = lambda / E[-ln U], which matches the mean of
// every waiting time; what is left of the grain of U (a waiting-time law within 2^-15
// of the exponential at every point) is far below what any sample can resolve.

#include <cstdint>
#include <vector>

#include "theory/branching.h"

namespace theory {

struct TwoLawProcess {
    std::int32_t K;              // carrying capacity: law q from this size on
    double lambda;               // rate of the exponential lifetime, as entered
    BranchingLaw p;              // as entered: p(1) = 0; p(4) is never read by the sampler
    BranchingLaw q;
    std::int32_t initial_size;   // N0
};

// The realised law used by a death in a population of n (the dying individual counted).
BranchingLaw twolaw_law_at(const TwoLawProcess& process, std::int32_t n);

// With p and q equal (K then plays no part) the process is Markov branching: the mean
// E N(t) = N0 e^{(m - 1) lambda' t} and the variance N0 E (E - 1)(sigma^2/(m - 1) + m - 1),
// E = e^{(m - 1) lambda' t} (N0 lambda' sigma^2 t for m = 1), of branching.h, with m and
// sigma^2 of the realised law of p.
double twolaw_equal_mean(const TwoLawProcess& process, double t);
double twolaw_equal_variance(const TwoLawProcess& process, double t);

// The law of N(T) by the forward (Kolmogorov) equations on the states 0..max_size:
// dP_n/dt = - n lambda' (1 - r_n(1)) P_n + sum_{k != 1} (n - k + 1) lambda' r_{n-k+1}(k) P_{n-k+1},
// where r_j is the realised law at size j (p for j < K, q for j >= K), starting from
// P_{N0}(0) = 1. A jump that would leave the states is moved to the truncated mass,
// which is then an upper bound on the error from the truncation (a path that passed
// max_size may come back). Integrated by the classical fourth-order Runge-Kutta method
// in `steps` equal steps, and again in steps / 2 for the halving change (the largest
// change of a probability); the step must keep max_size lambda' T / steps well below 1.4.
// Unsolved (no probabilities, NaN masses) for a negative N0 or max_size, fewer than one
// step, or states and steps beyond the work bounds of work_bounds.h.
SizeLaw twolaw_size_law(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps);

// The law of the value twolawmean writes to "distx.dat" for a sample: the size at T,
// except that a sample holding one individual at T whose first jump after T is a death
// without offspring records 0. So P(0) = P(N(T) = 0) + P(N(T) = 1) r_1(0) and
// P(1) = P(N(T) = 1) (1 - r_1(0)); every other size as in twolaw_size_law.
SizeLaw twolaw_recorded_law(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps);

// The mean, the variance and the share extinct of N(t) at the times t_i = i T / points,
// i = 0..points, from one integration of the forward equations of twolaw_size_law on the
// states 0..max_size in points * ceil(steps / points) steps, with the mass that left the
// states by each time (the moments then fall short by at most what it held). The mean of
// the samples alive is mean / (1 - extinct), their second moment
// (variance + mean^2) / (1 - extinct). Every table is empty where twolaw_size_law would
// be unsolved, or for fewer than one point.
struct TwoLawMoments {
    std::vector<double> time;
    std::vector<double> mean;
    std::vector<double> variance;
    std::vector<double> extinct;
    std::vector<double> truncated;
};
TwoLawMoments twolaw_moments(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps,
                             std::int32_t points);

} // namespace theory
