#pragma once
// The age-dependent branching processes of lifespanmean and broodpath: lifetimes with
// the distribution function x^a on (0, 1], drawn as the programs draw them, and their
// mean sizes from renewal equations solved on a fine time grid.
//
// As the programs realise it: a lifetime is U^(1/a) with U = j/32768 (j = 1..32768),
// the power formed in double with 1/a from the single-precision a and narrowed to
// single precision, so the lifetime law has 32768 atoms of mass 1/32768; the offspring
// law is the law the cumulative search realises (grid_branching_law). Times are kept
// in single precision by the programs; that rounding (relative 6e-8 per addition) is
// not modelled.
//
// An exponent a of 0 or less has no lifetime law on (0, 1]: its law is empty. Every
// function that solves on a grid first checks the grid and its work against the bounds
// of work_bounds.h (a long horizon, a step too fine) and solves nothing beyond them:
// its tables are then empty and its values NaN.

#include <cstdint>
#include <vector>

#include "theory/branching.h"

namespace theory {

// The realised lifetime law: the 32768 equally likely values float((j/32768)^(1/a)), sorted.
struct LifetimeLaw {
    std::vector<float> lifetimes;
};

LifetimeLaw realised_lifetime_law(float a);

// G(x) = P(L <= x), and P(L > x) = 1 - G(x), for the realised law.
double lifetime_distribution(const LifetimeLaw& law, double x);
double lifetime_survival(const LifetimeLaw& law, double x);

// A function on the grid t_i = i * step, i = 0..values.size() - 1.
struct GridFunction {
    double step;
    std::vector<double> values;
};

// The value at t by linear interpolation between the two grid points around it; the
// last value past the grid's end, NaN before its start or on an empty grid.
double grid_value(const GridFunction& f, double t);

// The increments dF_j = F(t_j) - F(t_{j-1}), j = 1..J, of a (possibly defective)
// distribution function F with F(0) = 0 on the grid t_j = j * step; increments[0] is 0.
struct GridMeasure {
    double step;
    std::vector<double> increments;
};

// The increments of the realised lifetime law over (0, 1].
GridMeasure lifetime_measure(const LifetimeLaw& law, double step);

// The convolution integral int_(0, t_i] Y(t_i - u) dF(u) by product trapezoids: on each
// cell (t_{j-1}, t_j] the integrand is taken as the mean of its values at the cell's two
// ends, sum_{j=1}^{min(i, J)} dF_j (Y_{i-j} + Y_{i-j+1}) / 2.
double convolve(const GridMeasure& F, const std::vector<double>& Y, std::size_t i);

// The solution X of the renewal equation X(t) = forcing(t) + m int_(0, t] X(t - u) dF(u)
// on the grid of `forcing`, by the product trapezoids of `convolve` (the cell next to
// t_i holds X(t_i) itself, so each step solves one linear equation). The error is of
// the order of step^2 and is checked by halving the step.
GridFunction solve_renewal(const std::vector<double>& forcing, const GridMeasure& F, double m);

// lifespanmean's process: lifetimes with exponent a, the entered p(0)..p(3), N0
// initial individuals; each individual is replaced at its death by its offspring, born
// then. The initial individuals draw their lifetimes from the same law as everyone else.
struct AgeDependentProcess {
    float a;
    BranchingLaw law; // p(0)..p(3) as entered; p(4) is never read by the sampler
    std::int32_t initial_size;
};

// The mean and the variance of the size N(t) on the grid of `step` up to `horizon`.
struct AgeDependentMoments {
    GridFunction mean;
    GridFunction variance;
};

// With M1 the mean size from one newborn individual, G the realised lifetime law and m
// the realised offspring mean, the renewal equation
//   M1(t) = (1 - G(t)) + m int_(0, t] M1(t - u) dG(u),
// and for its second moment V1(t) = E[Z(t)^2], from E[(Z_1 + ... + Z_k)^2] = m V1 + f2 M1^2
// (f2 = E[k(k - 1)]), the renewal equation
//   V1(t) = (1 - G(t)) + f2 int_(0, t] M1(t - u)^2 dG(u) + m int_(0, t] V1(t - u) dG(u).
// N0 independent ancestors: E N(t) = N0 M1(t), Var N(t) = N0 (V1(t) - M1(t)^2).
// With a = 1 and t <= 1, M1 solves M1' = m M1 - 1, so M1(t) = 1/m + (1 - 1/m) e^{m t}.
AgeDependentMoments age_dependent_moments(const AgeDependentProcess& process, double horizon, double step);

// lifespanpath's population at T: the process of lifespanmean followed by one path, whose
// files "agex.dat" and "liferemainx.dat" hold the age T - birth and the remaining life
// death - T of every individual alive at T. With D(t) the expected number of deaths by
// t, the renewal equation
//   D(t) = N0 G(t) + m int_(0, t] D(t - u) dG(u)
// holds (N0 initial lifetimes, and m children born at every death, each dying one
// lifetime later). The children born in (s, s + ds] number m dD(s) on average; those
// alive at T have the age T - s with probability 1 - G(T - s). The initial individuals
// alive at T, N0 (1 - G(T)) on average, all have the age T.
struct AgeProfile {
    double T;
    double step;                   // T is a whole number of steps
    double initial_alive;          // N0 (1 - G(T))
    std::vector<double> born;      // born[i], i >= 1: expected children born with ages in [(i - 1) step, i step) at T
    std::vector<double> alive;     // alive[i]: those of born[i] alive at T
    LifetimeLaw law;
};

// The profile at T on a step of about `step` (adjusted so that T is a whole number of
// steps). The error is of the order of step^2 and is checked by halving the step.
AgeProfile age_profile_at(const AgeDependentProcess& process, double T, double step);

// The expected number alive at T with an age in [x1, x2) (the initial individuals,
// of age T, counted where T lies), linear within a step.
double expected_ages_between(const AgeProfile& profile, double x1, double x2);

// The expected number alive at T with a remaining life in [r1, r2): a child of age x
// at T has the remaining life R with P(R < r) = (G(x + r) - G(x)) / (1 - G(x)).
double expected_remaining_between(const AgeProfile& profile, double r1, double r2);

// E N(T) = the whole profile.
double expected_alive(const AgeProfile& profile);

// The Malthusian parameter: the alpha with m sum_j e^(-alpha L_j) / 32768 = 1 over the
// realised lifetimes L_j and the realised offspring mean m, the rate at which the mean
// size grows in the long run, E N(t) ~ c e^(alpha t).
double malthusian_parameter(const AgeDependentProcess& process);

// broodpath's process: lifetimes with exponent a, and one childbirth inside the life at
// which the individual bears 0 to 4 children from the realised law; it
// leaves at its death without offspring. A child gives birth at the age
// O = float((2U + 1) 0.15), in (0.15, 0.45], if O is below its lifetime (a childbirth at
// the moment of death is lost: the death comes first). An initial individual gives birth
// at C = V L, V = (2U + 1) 0.2 in (0.2, 0.6] and L its own lifetime, unless C < 0.15.
//
// With H_c(s) = P(O <= s, O < L) and H_0(s) = P(0.15 <= C <= s), the mean size from a
// child born at 0 solves the renewal equation
//   m_c(t) = (1 - G(t)) + m int_(0, t] m_c(t - s) dH_c(s),
// and the mean size from the N0 initial individuals is
//   E N(t) = N0 [ (1 - G(t)) + m int_(0, t] m_c(t - s) dH_0(s) ].
// H_0 counts the 32768 values of V exactly for each lifetime atom; the rounding of the
// product V L to single precision is not modelled.
struct BroodProcess {
    float a;
    BranchingLaw law; // p(0)..p(3) as entered
    std::int32_t initial_size;
};

// The measures H_c and H_0 on the grid of `step`.
GridMeasure brood_child_measure(const LifetimeLaw& law, double step);
GridMeasure brood_initial_measure(const LifetimeLaw& law, double step);

// E N(t) on the grid of `step` up to `horizon`.
GridFunction brood_mean(const BroodProcess& process, double horizon, double step);

// The parts of brood_mean that depend on the lifetime law alone (H_0 is the costly one),
// so that laws of offspring can be tried on them without forming them again.
struct BroodMeasures {
    double step;
    LifetimeLaw law;
    GridMeasure child;   // H_c
    GridMeasure initial; // H_0
};
BroodMeasures brood_measures(float a, double step);
GridFunction brood_mean(const BroodProcess& process, double horizon, const BroodMeasures& measures);

// The extinction of lifespanmean's process by t, and the chance of a single individual
// at t, from one initial individual. With f the realised offspring law's generating
// function, the generating function F(s, t) = E s^Z(t) of one line solves
//   F(s, t) = s (1 - G(t)) + int_(0, t] f(F(s, t - u)) dG(u),
// so its value at s = 0, the extinction probability q(t) = P(Z(t) = 0), solves
//   q(t) = int_(0, t] f(q(t - u)) dG(u),
// and its slope there, P1(t) = P(Z(t) = 1), the linear renewal equation
//   P1(t) = (1 - G(t)) + int_(0, t] f'(q(t - u)) P1(t - u) dG(u).
// Both are solved by the product trapezoids of solve_renewal on the grid of `step` up
// to `horizon` (q's cell next to t_i by a fixed-point iteration, a contraction). From
// N0 initial individuals: P(N(t) = 0) = q^N0 and P(N(t) = 1) = N0 P1 q^(N0 - 1).
struct AgeDependentExtinction {
    GridFunction extinct; // q(t)
    GridFunction single;  // P1(t)
};
AgeDependentExtinction age_dependent_extinction(const AgeDependentProcess& process, double horizon, double step);

} // namespace theory
