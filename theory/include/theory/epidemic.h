#pragma once

#include <vector>

namespace theory {
// The density-dependent birth-death process of outbreakfate read as an epidemic, solved
// exactly over its jump chain. In state (n, M) (n infected in a population of M) the
// total event rate is r = ((1 - n/M) b + d) n and an event is a death with probability
// q = d / ((1 - n/M) b + d): a death takes (n, M) to (n - 1, M - 1), a birth to
// (n + 1, M). A sample starts at (n0, N) and ends in extinction at n = 0 or in an
// epidemic at n = M.

struct OutbreakFate {
    double extinction_probability;
    double epidemic_probability;
    double extinction_mean_time;  // E[ending time | extinction]
    double extinction_time_variance;
    double epidemic_mean_time;    // E[ending time | epidemic]
    double epidemic_time_variance;
};

// How a jump's randomness is realised: `on_uniform_grid` uses the programs' uniform
// grid, a death when U < q so with probability grid_probability(q), and waiting times
// (-ln U) / r with the grid's moments E[-ln U] / r and E[(ln U)^2] / r^2; otherwise
// the nominal q and the exponential moments 1 / r and 2 / r^2.
//
// The chain is solved by dynamic programming. Deaths keep D = M - n and births lower it
// by one, so with h(n, D) the probability of extinction from (n, n + D),
//   h(0, D) = 1, h(n, 0) = 0 (n > 0),
//   h(n, D) = q h(n - 1, D) + (1 - q) h(n + 1, D - 1),
// which is solved for D = 1, 2, ... in turn, n upward. The ending time T' of a chain
// from a state is the waiting time W there plus T' from the next state, W independent
// of the next state, so for A = E[T' 1{extinction}] and B = E[T'^2 1{extinction}]
//   A(n, D) = E[W] h + q A(n - 1, D) + (1 - q) A(n + 1, D - 1),
//   B(n, D) = E[W^2] h + 2 E[W] (q A(n - 1, D) + (1 - q) A(n + 1, D - 1))
//             + q B(n - 1, D) + (1 - q) B(n + 1, D - 1),
// and likewise for the epidemic with 1 - h. q and r are formed as the program forms
// them, n / M as a real division. Every value is NaN for a table of states beyond the
// work bounds of work_bounds.h.
OutbreakFate outbreak_fate(double b, double d, int n0, int N, bool on_uniform_grid);

// outbreakpath's final uninfected size. Its chain is outbreakfate's without the epidemic
// ending: in state (n, K) (n infected, K not removed) an event is a death with
// probability q = mu / ((1 - n/K) lambda + mu) on the uniform grid (always a death at
// n = K, where nobody is left to infect), taking (n, K) to (n - 1, K - 1); otherwise a
// birth, to (n + 1, K). It ends at n = 0, with K0 - D uninfected after D deaths. Every
// infected individual dies in the end, so D = n0 + B with B the number of births; the
// law of D follows from the probabilities of the states (B, D) in order of B, then D.
// `K` is real so that the theory can be taken at a capacity that is not a whole
// number: the chain then runs on K - D. The result holds P(D = n0 + b), b = 0, 1, ...;
// it is empty where the births or the work pass the bounds of work_bounds.h.
std::vector<double> outbreak_deaths_law(double lambda, double mu, int n0, double K);

} // namespace theory
