#pragma once
// The pure birth process and the linear birth-death process: each of the n individuals
// gives birth at rate lambda and (birth-death only) dies at rate mu, independently.

#include <vector>

namespace theory {

// ---- Pure birth from n0 at rate lambda ----

// The size at t has the negative binomial law
//   P(n(t) = k) = C(k - 1, n0 - 1) e^(-lambda n0 t) (1 - e^(-lambda t))^(k - n0), k >= n0
// (the number of births is the number of failures before the n0-th success, with
// success probability e^(-lambda t)).
double pure_birth_size_probability(int n0, double lambda, double t, int k);

// E n(t) = n0 e^(lambda t).
double pure_birth_mean(int n0, double lambda, double t);

// Var n(t) = n0 e^(lambda t) (e^(lambda t) - 1).
double pure_birth_variance(int n0, double lambda, double t);

// ---- Linear birth-death (lambda, mu) from n0 ----

struct BirthDeath {
    double lambda; // birth rate of one individual
    double mu;     // death rate of one individual
};

// With E = e^((lambda - mu) t), one ancestor's line is extinct by t with probability
//   alpha(t) = mu (E - 1) / (lambda E - mu)        (lambda != mu),
//   alpha(t) = lambda t / (1 + lambda t)           (lambda = mu),
// and the n0 lines die out independently: P(n(t) = 0) = alpha(t)^n0.
double birth_death_extinct_by(const BirthDeath& process, int n0, double t);

// The limit as t -> infinity: (mu / lambda)^n0 when lambda > mu, 1 otherwise.
double birth_death_extinction_limit(const BirthDeath& process, int n0);

// E n(t) = n0 e^((lambda - mu) t).
double birth_death_mean(const BirthDeath& process, int n0, double t);

// Var n(t) = n0 (lambda + mu) / (lambda - mu) E (E - 1), E = e^((lambda - mu) t);
// 2 n0 lambda t when lambda = mu.
double birth_death_variance(const BirthDeath& process, int n0, double t);

// The law of the size at t, P(n(t) = k) for k = 0..largest (the mass above `largest`
// is 1 minus their sum). One ancestor gives P(0) = alpha and
// P(k) = (1 - alpha)(1 - beta) beta^(k - 1) for k >= 1, with
//   beta(t) = lambda (E - 1) / (lambda E - mu)  (lambda t / (1 + lambda t) when lambda = mu);
// n0 ancestors give the n0-fold convolution of that law, formed ancestor by ancestor
// while that stays within the work bounds of work_bounds.h and from powers of two of
// the law beyond; empty for a `largest` whose table passes them.
std::vector<double> birth_death_size_law(const BirthDeath& process, int n0, double t, int largest);

// The distribution function of the extinction times that gainlossdieout records when it
// follows every sample until its first jump at or after T. A sample extinct by t <= T
// is recorded by then: G(t) = P(n(t) = 0). A sample of size 1 at T dies at its next
// jump with probability mu / (lambda + mu), after a waiting time of rate lambda + mu,
// and is recorded too: for t > T,
//   G(t) = P(n(T) = 0) + P(n(T) = 1) mu / (lambda + mu) (1 - e^(-(lambda + mu)(t - T))).
// G(infinity) < 1: the rest survive T and leave no line.
double birth_death_recorded_extinction(const BirthDeath& process, int n0, double T, double t);

// ---- Pure birth with a carrying capacity (logisticpath) ----

// The total birth rate with n individuals, formed as logisticpath forms it:
// (n lambda)(1 - n / K). K is real so that the theory can be taken at a capacity that
// is not a whole number.
double logistic_rate(int n, double lambda, double K);

// The time logisticpath takes to grow from n0 to m (n0 <= m <= K) is a sum of
// independent stages: at size n the wait is (-ln U) / R_n on the uniform grid, so
//   E = E[-ln U] sum_{n=n0}^{m-1} 1 / R_n,  Var = Var[-ln U] sum_{n=n0}^{m-1} 1 / R_n^2.
// Both NaN for more stages than the work bounds of work_bounds.h allow.
struct StageSum {
    double mean;
    double variance;
};
StageSum logistic_reach_time(int n0, int m, double lambda, double K);

// The probability that the size ever reaches L >= n0 before it reaches 0, from the jump
// chain (a birth with probability lambda / (lambda + mu)): with r = mu / lambda,
//   (1 - r^n0) / (1 - r^L)  (r != 1),  n0 / L  (r = 1),
// the gambler's ruin; 1 when n0 >= L. It bounds how far a limit L can change the law of
// the extinction times.
double birth_death_reach_probability(const BirthDeath& process, int n0, int L);

} // namespace theory
