/*
 * Holds observed samples and counts against theoretical values and reduces each comparison to a
 * Check that check_passes can judge. Means and shares go through z_check, which divides the
 * deviation by a standard error. Binned counts are pooled and summed into a chi-square statistic,
 * whose tail comes from an incomplete gamma function computed by a series or a continued fraction.
 * Whole samples are compared with a distribution function through their largest distance and
 * Kolmogorov's limit law. The functions share no state.
 */
#include "theory/statistics.h"

#include <algorithm>
#include <cmath>

namespace theory {

bool check_passes(const Check& check)
{
    // A NaN statistic fails here through isfinite, and a NaN p-value fails below because its
    // comparison is false.
    if (check.kind == CheckKind::Z_SCORE)
        return std::isfinite(check.statistic) && std::fabs(check.statistic) < PASSING_Z;
    return check.p_value > PASSING_P;
}

double normal_two_sided_p(double z)
{
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

Check z_check(double expected, double observed, double standard_error)
{
    // Nothing guards the division: a zero standard error, or the 0/0 mean of an empty sample,
    // makes z infinite or NaN, which check_passes rejects.
    double z = (observed - expected) / standard_error;
    return {CheckKind::Z_SCORE, expected, observed, standard_error, z, normal_two_sided_p(z), 0};
}

Check mean_check(const std::vector<double>& samples, double expected, double sigma)
{
    double sum = 0.0;
    for (double x : samples)
        sum += x;
    double n = static_cast<double>(samples.size());
    return z_check(expected, sum / n, sigma / std::sqrt(n));
}

Check share_check(long count, long n, double q)
{
    double total = static_cast<double>(n);
    return z_check(q, static_cast<double>(count) / total, std::sqrt(q * (1.0 - q) / total));
}

namespace {

// P(a, x) by its power series, good for x < a + 1.
double lower_gamma_series(double a, double x)
{
    double term = 1.0 / a;
    double sum = term;
    for (int k = 1; k < 100000; ++k) {
        // The term becomes x^k / (a (a + 1) ... (a + k)). With x < a + 1 every factor is below 1,
        // so the terms shrink from the start.
        term *= x / (a + k);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-16)
            break;
    }
    // The prefactor x^a e^-x / Gamma(a) is formed in logarithms, because its parts can overflow
    // for large a although the product does not.
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by its continued fraction (modified Lentz), good for x >= a + 1.
double upper_gamma_fraction(double a, double x)
{
    const double tiny = 1e-300;
    double b = x + 1.0 - a;
    // A huge c stands for infinity, so the first pass gets c = b + an / c, practically b.
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 100000; ++i) {
        double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        // A denominator that vanishes is replaced by a tiny number, which lets the recurrence go
        // on instead of dividing by zero.
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-16)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

} // namespace

double chi_square_p(double x, int degrees)
{
    // Returning here also keeps log(0) out of both expansions.
    if (x <= 0.0)
        return 1.0;
    double a = 0.5 * degrees;
    double half = 0.5 * x;
    // Each expansion is used where it converges fast. For x = 3 and 2 degrees, a = 1 and half =
    // 1.5 < 2, so the series is taken and the result is e^-1.5, about 0.223.
    if (half < a + 1.0)
        return 1.0 - lower_gamma_series(a, half);
    return upper_gamma_fraction(a, half);
}

Check chi_square_check(const std::vector<double>& observed, const std::vector<double>& expected,
                       double least_expected)
{
    std::vector<double> pooled_observed;
    std::vector<double> pooled_expected;
    double o = 0.0;
    double e = 0.0;
    for (std::size_t i = 0; i < observed.size() && i < expected.size(); ++i) {
        o += observed[i];
        e += expected[i];
        // With a least expectation of 5, expected cells 2, 2, 3, 6, 1 close pools at 7 and 6, and
        // the last 1 is left over to join the 6.
        if (e >= least_expected) {
            pooled_observed.push_back(o);
            pooled_expected.push_back(e);
            o = 0.0;
            e = 0.0;
        }
    }
    if (e > 0.0 || o > 0.0) {
        // When no pool ever filled, the remainder becomes the only pool; that leaves 0 degrees of
        // freedom and a p-value of 1.
        if (pooled_expected.empty()) {
            pooled_observed.push_back(o);
            pooled_expected.push_back(e);
        } else {
            pooled_observed.back() += o;
            pooled_expected.back() += e;
        }
    }
    double statistic = 0.0;
    for (std::size_t i = 0; i < pooled_expected.size(); ++i) {
        double d = pooled_observed[i] - pooled_expected[i];
        statistic += d * d / pooled_expected[i];
    }
    int degrees = static_cast<int>(pooled_expected.size()) - 1;
    double p = degrees > 0 ? chi_square_p(statistic, degrees) : 1.0;
    return {CheckKind::CHI_SQUARE, static_cast<double>(degrees), statistic, std::sqrt(2.0 * degrees), statistic, p,
            degrees};
}

double kolmogorov_p(double x)
{
    // Near zero the alternating series needs many terms, while the tail at 0.2 differs from 1 by
    // only about 5e-13.
    if (x < 0.2)
        return 1.0;
    double sum = 0.0;
    for (int k = 1; k <= 100; ++k) {
        double term = std::exp(-2.0 * k * k * x * x);
        sum += (k % 2 == 1) ? term : -term;
        if (term < 1e-18)
            break;
    }
    return std::clamp(2.0 * sum, 0.0, 1.0);
}

Check kolmogorov_check(std::vector<double> samples, const std::function<double(double)>& distribution, double step)
{
    std::sort(samples.begin(), samples.end());
    double n = static_cast<double>(samples.size());
    double largest = 0.0;
    double at_expected = 0.0;
    double at_observed = 0.0;
    std::size_t i = 0;
    while (i < samples.size()) {
        // Equal values are handled as one group, since the empirical function jumps once there. In
        // 0.1, 0.2, 0.2, 0.3 the value 0.2 has i = 1 and j = 3, so the shares are 0.25 below and
        // 0.75 at or below.
        std::size_t j = i;
        while (j < samples.size() && samples[j] == samples[i])
            ++j;
        double below = static_cast<double>(i) / n;
        double at_or_below = static_cast<double>(j) / n;
        double lower = distribution(samples[i] - 0.5 * step);
        double upper = distribution(samples[i] + 0.5 * step);
        if (std::fabs(below - lower) > largest) {
            largest = std::fabs(below - lower);
            at_expected = lower;
            at_observed = below;
        }
        if (std::fabs(at_or_below - upper) > largest) {
            largest = std::fabs(at_or_below - upper);
            at_expected = upper;
            at_observed = at_or_below;
        }
        i = j;
    }
    double root = std::sqrt(n);
    // For n = 100 and D = 0.1 the argument is 10.131 * 0.1 = 1.0131, which gives p of about 0.256.
    double p = kolmogorov_p((root + 0.12 + 0.11 / root) * largest);
    double se = std::sqrt(at_expected * (1.0 - at_expected) / n);
    return {CheckKind::KOLMOGOROV, at_expected, at_observed, se, largest, p, 0};
}

} // namespace theory
