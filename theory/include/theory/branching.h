#pragma once
// The Markov branching process: every individual lives an exponential time of rate
// lambda and is then replaced by k offspring, k = 0..4 with probability p(k). With n
// alive the next death comes at rate n lambda and changes the size by k - 1.

#include <vector>

namespace theory {

struct BranchingLaw {
    double p[5]; // p[k]: the probability of k offspring
};

// Whether p(0)..p(4) are the probabilities of a law: each of p(0)..p(3) in [0, 1] and
// p(4), what they leave of 1, not below 0 by more than the rounding of its four
// subtractions. A law that is not one describes no process, so it has no theory.
bool is_probability_law(const BranchingLaw& law);

// m = sum k p(k).
double branching_law_mean(const BranchingLaw& law);

// sigma^2 = sum k^2 p(k) - m^2.
double branching_law_variance(const BranchingLaw& law);

// The generating function f(s) = sum p(k) s^k.
double branching_generating_function(const BranchingLaw& law, double s);

// The law the programs' sampler realises from the entered p(0)..p(4) (all >= 0): it
// returns the smallest k in 0..3 with U < p(0) + ... + p(k), the sums formed left to
// right, and 4 when there is none, so k has probability P(U < c(k)) - P(U < c(k - 1))
// on the uniform grid, and 4 takes what is left, 1 - P(U < c(3)).
BranchingLaw grid_branching_law(const BranchingLaw& entered);

// E n(t) = N0 e^((m - 1) lambda t).
double branching_mean(int N0, double lambda, double m, double t);

// Var n(t) = N0 E (E - 1) (sigma^2 / (m - 1) + m - 1), E = e^((m - 1) lambda t), from the
// second factorial moment of one line, m2' = a m2 + lambda f''(1) E^2 with
// a = (m - 1) lambda and f''(1) = sigma^2 + m^2 - m; N0 lambda sigma^2 t when m = 1.
double branching_variance(const BranchingLaw& law, double lambda, int N0, double t);

// A value computed by a fixed-step scheme, with the change that halving the step makes.
struct Solved {
    double value;        // at the finer step
    double halving_change; // |value at step h - value at step h/2|
};

// The probability that one line is extinct by t, F(t), where
//   dF/dt = lambda (f(F) - F), F(0) = 0,
// solved by a fixed-step fourth-order Runge-Kutta scheme of `steps` steps (NaN for a
// number of steps outside the work bounds of work_bounds.h).
double branching_line_extinct_by(const BranchingLaw& law, double lambda, double t, int steps);

// F at the times k h, k = 0..count, by one pass of the same scheme with `substeps` steps
// in each h: for the many times at which a law of extinction times is read. Empty when
// count and substeps pass the work bounds.
std::vector<double> branching_line_extinct_on_grid(const BranchingLaw& law, double lambda, double h, int count,
                                                   int substeps);

// P(n(t) = 0) = F(t)^N0 at 2 * steps steps, with the change from `steps` steps.
Solved branching_extinct_by(const BranchingLaw& law, double lambda, int N0, double t, int steps = 2000);

// The law of the size at T from N0, by the forward equations
//   dP(k)/dt = -lambda k P(k) + lambda sum_j j P(j) p(k - j + 1)
// on the states 0..largest; what would jump above `largest` leaves the state space and
// is reported as the truncated mass. Fourth-order Runge-Kutta at the step
// h = 1 / (2 lambda largest) (at most T / 200), checked against the step 2h.
struct SizeLaw {
    std::vector<double> probability; // P(n(T) = k), k = 0..largest
    double truncated_mass;           // the mass that left the state space by T
    double halving_change;           // the largest change of a probability when h halves
};
// Unsolved (no probabilities, NaN masses) for a negative N0 or rate, a T that is not a
// number or infinite, or states and steps beyond the work bounds of work_bounds.h.
SizeLaw branching_size_law(const BranchingLaw& law, double lambda, int N0, double T, int largest);

// The distribution function of the extinction times markovdieout records when it follows
// a sample to its first event at or after T: F(t)^N0 for t <= T, and for t > T also the
// samples of size 1 at T whose next death leaves no offspring,
//   G(t) = P(n(T) = 0) + P(n(T) = 1) p(0) (1 - e^(-lambda (t - T))).
// `at_T` is the law of the size at T (branching_size_law); NaN past T when it is unsolved.
double branching_recorded_extinction(const BranchingLaw& law, double lambda, int N0, double T,
                                     const SizeLaw& at_T, double t);

// markovscaled's last value before its last jump: the size at T divided by N0 g(t*),
// where t* >= T is the time of the first jump at or after T and g is the program's
// normalising growth, g(t) = e^((m - 1) lambda t) for m != 1, lambda sigma^2 t / 2 for
// m = 1, formed with the entered (nominal) lambda, m, sigma^2. Given n(T) = n > 0 the
// overshoot X = t* - T is exponential of rate n lambda (the process's rate), so
//   E W = (1 / N0) sum_n P(n) n E[1 / g(T + X)],  E W^2 = (1 / N0^2) sum_n P(n) n^2 E[1 / g(T + X)^2],
// and for g = e^(a t): E[g(T + X)^-j] = e^(-j a T) n lambda / (n lambda + j a) (infinite
// when n lambda + j a <= 0); for the linear g the expectations are integrated
// numerically. A sample extinct before T contributes 0.
struct ScaledMoments {
    double mean;
    double second_moment;
};
ScaledMoments scaled_size_moments(const SizeLaw& at_T, double process_lambda, int N0, double T, double g_lambda,
                                  double g_mean, double g_variance);

} // namespace theory
