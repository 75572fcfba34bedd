/*
 * Evaluates closed-form and finite-sum laws of birth, birth-death and logistic birth processes.
 * The birth-death size and extinction results rest on two numbers computed for one ancestor's
 * line; since lines evolve independently, n0 ancestors mean a power or a repeated convolution. The
 * size law in turn supplies the extinction probability past the horizon T. Requests beyond the
 * shared work limits come back as an empty vector or NaN.
 */
#include "theory/birth_death.h"

#include "theory/uniform_grid.h"
#include "theory/work_bounds.h"

#include <cmath>
#include <limits>

namespace theory {

double pure_birth_size_probability(int n0, double lambda, double t, int k)
{
    if (k < n0)
        return 0.0;
    double success = std::exp(-lambda * t);
    int failures = k - n0;
    // log C(k - 1, n0 - 1) + n0 log p + failures log(1 - p)
    double log_p = std::lgamma(k) - std::lgamma(n0) - std::lgamma(failures + 1.0) + n0 * std::log(success);
    // At t = 0 success is 1 and log1p(-1) is minus infinity; skipping the term for zero failures
    // avoids 0 times infinity, a NaN, and leaves probability 1 at k = n0.
    if (failures > 0)
        log_p += failures * std::log1p(-success);
    return std::exp(log_p);
}

double pure_birth_mean(int n0, double lambda, double t)
{
    return n0 * std::exp(lambda * t);
}

double pure_birth_variance(int n0, double lambda, double t)
{
    double growth = std::exp(lambda * t);
    return n0 * growth * (growth - 1.0);
}

namespace {

// alpha(t) and beta(t) of one ancestor's line.
struct OneLine {
    double alpha;
    double beta;
};

// alpha is the probability that the line is extinct by t, beta the ratio of the geometric law of
// its size otherwise. Equal rates would make the general formula 0/0, so the limit is used: lambda
// = mu = 1 and t = 1 give 0.5 for both.
OneLine one_line(const BirthDeath& process, double t)
{
    double lambda = process.lambda;
    double mu = process.mu;
    if (lambda == mu) {
        double x = lambda * t / (1.0 + lambda * t);
        return {x, x};
    }
    double growth_minus_one = std::expm1((lambda - mu) * t);
    double denominator = lambda * (growth_minus_one + 1.0) - mu;
    return {mu * growth_minus_one / denominator, lambda * growth_minus_one / denominator};
}

} // namespace

double birth_death_extinct_by(const BirthDeath& process, int n0, double t)
{
    return std::pow(one_line(process, t).alpha, n0);
}

double birth_death_extinction_limit(const BirthDeath& process, int n0)
{
    if (process.lambda > process.mu)
        return std::pow(process.mu / process.lambda, n0);
    return 1.0;
}

double birth_death_mean(const BirthDeath& process, int n0, double t)
{
    return n0 * std::exp((process.lambda - process.mu) * t);
}

double birth_death_variance(const BirthDeath& process, int n0, double t)
{
    double lambda = process.lambda;
    double mu = process.mu;
    if (lambda == mu)
        return 2.0 * n0 * lambda * t;
    double growth_minus_one = std::expm1((lambda - mu) * t);
    return n0 * (lambda + mu) / (lambda - mu) * (growth_minus_one + 1.0) * growth_minus_one;
}

namespace {

// The law of the sum of two independent sizes, on 0..largest.
std::vector<double> convolution(const std::vector<double>& a, const std::vector<double>& b)
{
    // Cutting at largest costs no accuracy below it: sizes are never negative, so a sum of at most
    // largest has no part above it. b must be at least as long as a.
    const std::size_t largest = a.size() - 1;
    std::vector<double> sum(largest + 1, 0.0);
    for (std::size_t i = 0; i <= largest; ++i) {
        if (a[i] == 0.0)
            continue;
        for (std::size_t j = 0; i + j <= largest; ++j)
            sum[i + j] += a[i] * b[j];
    }
    return sum;
}

} // namespace

std::vector<double> birth_death_size_law(const BirthDeath& process, int n0, double t, int largest)
{
    const double square = (largest + 1.0) * (largest + 1.0) / 2.0;
    if (!within(largest + 1.0, MOST_STATES) || !within(square * 64.0, MOST_WORK))
        return {};
    OneLine line = one_line(process, t);
    std::vector<double> single(largest + 1, 0.0);
    single[0] = line.alpha;
    double term = (1.0 - line.alpha) * (1.0 - line.beta);
    for (int k = 1; k <= largest; ++k) {
        single[k] = term;
        term *= line.beta;
    }
    std::vector<double> law(largest + 1, 0.0);
    law[0] = 1.0;
    if (n0 <= 0)
        return law;
    if (square * n0 <= MOST_WORK) {
        // One ancestor after another.
        for (int ancestor = 0; ancestor < n0; ++ancestor)
            law = convolution(law, single);
        return law;
    }
    // Many ancestors: the law of 2^k of them from two of 2^(k - 1), at most 62 products.
    std::vector<double> power = single;
    // Reads n0 bit by bit: 70 = 64 + 4 + 2 multiplies in the powers 2, 4 and 64. Leaving before
    // the last squaring saves an unused product.
    for (int left = n0;;) {
        if (left & 1)
            law = convolution(law, power);
        left >>= 1;
        if (left == 0)
            break;
        power = convolution(power, power);
    }
    return law;
}

double birth_death_recorded_extinction(const BirthDeath& process, int n0, double T, double t)
{
    if (t <= T)
        return birth_death_extinct_by(process, n0, t);
    // After T only a population of exactly 1 can add to the extinction, and only if its next
    // event, at rate lambda + mu, is a death, so sizes 0 and 1 are enough.
    std::vector<double> at_T = birth_death_size_law(process, n0, T, 1);
    if (at_T.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    double s = process.lambda + process.mu;
    return at_T[0] + at_T[1] * process.mu / s * (1.0 - std::exp(-s * (t - T)));
}

double logistic_rate(int n, double lambda, double K)
{
    return (static_cast<double>(n) * lambda) * (1.0 - static_cast<double>(n) / K);
}

StageSum logistic_reach_time(int n0, int m, double lambda, double K)
{
    if (!within(static_cast<double>(m) - n0, MOST_WORK))
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    // Stage n waits 1 / R on average, and independent stages add their variances. Each R must be
    // positive, so n0 >= 1 and m < K + 1.
    double inverse = 0.0, inverse_square = 0.0;
    for (int n = n0; n < m; ++n) {
        double R = logistic_rate(n, lambda, K);
        inverse += 1.0 / R;
        inverse_square += 1.0 / (R * R);
    }
    double first = grid_exponential_mean();
    double spread = grid_exponential_second_moment() - first * first;
    return {first * inverse, spread * inverse_square};
}

double birth_death_reach_probability(const BirthDeath& process, int n0, int L)
{
    if (n0 >= L)
        return 1.0;
    if (n0 <= 0)
        return 0.0;
    // The gambler's ruin formula in r: for r = 2, n0 = 1 and L = 3 the s branch gives 0.25 * 0.5 /
    // 0.875 = 1/7. At r = 1 the quotient would be 0/0, hence n0 / L.
    double r = process.mu / process.lambda;
    if (r == 1.0)
        return static_cast<double>(n0) / L;
    // Formed from the smaller ratio, so that neither power overflows.
    if (r > 1.0) {
        double s = 1.0 / r; // (1 - r^n0) / (1 - r^L) = s^(L - n0) (1 - s^n0) / (1 - s^L)
        return std::pow(s, L - n0) * (1.0 - std::pow(s, n0)) / (1.0 - std::pow(s, L));
    }
    return (1.0 - std::pow(r, n0)) / (1.0 - std::pow(r, L));
}

} // namespace theory
