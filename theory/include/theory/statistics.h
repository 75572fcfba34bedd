#pragma once
// The checks that hold a program's samples against the theory of its model. Each
// returns a record with what was expected, what was observed, the standard error, the
// test's statistic and its p-value, so that every check can print the same line.

#include <functional>
#include <vector>

namespace theory {

enum class CheckKind {
    Z_SCORE,    // statistic is z = (observed - expected) / standard error
    CHI_SQUARE, // statistic is the chi-square sum over pooled cells
    KOLMOGOROV, // statistic is the largest distance of the two distribution functions
};

struct Check {
    CheckKind kind;
    double expected;
    double observed;
    double standard_error;
    double statistic;
    double p_value; // the two-sided probability of a statistic at least this far out
    int degrees_of_freedom; // chi-square only; 0 otherwise
};

// A check passes when |z| < 4 for a z-score, or p > 1e-4 for the other tests.
constexpr double PASSING_Z = 4.0;
constexpr double PASSING_P = 1e-4;
bool check_passes(const Check& check);

// The two-sided normal tail P(|Z| >= |z|) = erfc(|z| / sqrt 2).
double normal_two_sided_p(double z);

// A mean `observed` against `expected` with its standard error:
// z = (observed - expected) / standard_error, p = P(|Z| >= |z|).
Check z_check(double expected, double observed, double standard_error);

// The mean of `samples` against `expected`, with the standard error sigma / sqrt(n)
// from the model's standard deviation `sigma` of one sample.
Check mean_check(const std::vector<double>& samples, double expected, double sigma);

// A share of n samples against the probability q: z = (k/n - q) / sqrt(q (1 - q) / n).
Check share_check(long count, long n, double q);

// Upper tail of the chi-square law with `degrees` degrees of freedom:
// P(X >= x) = Q(degrees / 2, x / 2), the regularized upper incomplete gamma function.
double chi_square_p(double x, int degrees);

// Pearson's chi-square of observed counts against expected counts, cell by cell. Cells
// are pooled from the first on until a pool expects at least `least_expected`; a short
// pool left at the end joins the one before. statistic = sum (O - E)^2 / E over the
// pools, degrees of freedom = pools - 1 (the expected counts sum to the observed total,
// nothing estimated). The record holds the degrees of freedom as expected value, the
// statistic as observed and sqrt(2 df) as standard error, the chi-square law's own
// mean and standard deviation.
Check chi_square_check(const std::vector<double>& observed, const std::vector<double>& expected,
                       double least_expected = 5.0);

// Kolmogorov's limit law: P(sqrt(n) D >= x) = 2 sum_{k>=1} (-1)^(k-1) e^(-2 k^2 x^2).
double kolmogorov_p(double x);

// Kolmogorov-Smirnov test of samples printed on a grid of `step` (values rounded to the
// nearest multiple) against the distribution function F of the unrounded value. The
// printed value is at most x exactly when the value is below x + step/2, so at each
// printed x the empirical share at or below x meets F(x + step/2) and the share below x
// meets F(x - step/2). D is the largest of these distances; p is Kolmogorov's tail at
// (sqrt n + 0.12 + 0.11 / sqrt n) D, which for a law on a grid errs on the side of
// passing. The record holds the exact and the empirical distribution function where
// they are furthest apart, and the binomial standard error sqrt(F (1 - F) / n) there.
Check kolmogorov_check(std::vector<double> samples, const std::function<double(double)>& distribution,
                       double step = 0.001);

} // namespace theory
