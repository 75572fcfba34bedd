#include "theory/bands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace theory {

namespace {

// The coefficients of the rational approximation of the normal quantile in two ranges
// (central, and the tail below P_LOW), with a relative
// error below 1.15e-9 before the refinement.
constexpr double A[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                        1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
constexpr double B[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                        6.680131188771972e+01,  -1.328068155288572e+01};
constexpr double C[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                        -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
constexpr double D[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                        3.754408661907416e+00};
constexpr double P_LOW = 0.02425;

double tail_guess(double p)
{
    double r = std::sqrt(-2.0 * std::log(p));
    return (((((C[0] * r + C[1]) * r + C[2]) * r + C[3]) * r + C[4]) * r + C[5]) /
           ((((D[0] * r + D[1]) * r + D[2]) * r + D[3]) * r + 1.0);
}

// Beyond this many standard deviations from the binomial mean the law holds less than
// 1e-30 of its mass, far below any level a band is drawn at.
constexpr double BINOMIAL_REACH = 12.0;

// log P(X = k) for X binomial (n, q), 0 < q < 1.
double log_binomial_mass(long n, double q, long k)
{
    double nn = static_cast<double>(n), kk = static_cast<double>(k);
    return std::lgamma(nn + 1.0) - std::lgamma(kk + 1.0) - std::lgamma(nn - kk + 1.0) + kk * std::log(q) +
           (nn - kk) * std::log1p(-q);
}

} // namespace

double normal_quantile(double p)
{
    if (!(p > 0.0 && p < 1.0))
        return p == 0.0 ? -INFINITY : p == 1.0 ? INFINITY : NAN;
    // The upper half by symmetry: 1 - p is exact there, and the refinement below then
    // works on a lower tail, where erfc keeps its relative accuracy.
    if (p > 0.5)
        return -normal_quantile(1.0 - p);
    double x;
    if (p < P_LOW) {
        x = tail_guess(p);
    } else {
        double q = p - 0.5, r = q * q;
        x = (((((A[0] * r + A[1]) * r + A[2]) * r + A[3]) * r + A[4]) * r + A[5]) * q /
            (((((B[0] * r + B[1]) * r + B[2]) * r + B[3]) * r + B[4]) * r + 1.0);
    }
    // Halley's step on Phi(x) - p, Phi(x) = erfc(-x / sqrt 2) / 2: the error of the first
    // guess is cubed.
    for (int i = 0; i < 2; ++i) {
        double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
        double u = e * std::sqrt(2.0 * std::numbers::pi) * std::exp(x * x / 2.0);
        x = x - u / (1.0 + x * u / 2.0);
    }
    return x;
}

Band binomial_share_band(double q, long n, double level)
{
    if (n <= 0 || !(q > 0.0))
        return {0.0, 0.0};
    if (!(q < 1.0))
        return {1.0, 1.0};
    double mean = static_cast<double>(n) * q;
    double reach = BINOMIAL_REACH * std::sqrt(mean * (1.0 - q)) + 40.0;
    long first = std::max(0L, static_cast<long>(std::floor(mean - reach)));
    long last = std::min(n, static_cast<long>(std::ceil(mean + reach)));
    double low_target = (1.0 - level) / 2.0, high_target = (1.0 + level) / 2.0;
    long k_low = -1, k_high = last;
    double cumulative = 0.0;
    for (long k = first; k <= last; ++k) {
        cumulative += std::exp(log_binomial_mass(n, q, k));
        if (k_low < 0 && cumulative >= low_target)
            k_low = k;
        if (cumulative >= high_target) {
            k_high = k;
            break;
        }
    }
    if (k_low < 0)
        k_low = k_high;
    double total = static_cast<double>(n);
    return {static_cast<double>(k_low) / total, static_cast<double>(k_high) / total};
}

Band binomial_count_band(double q, long n, double level)
{
    Band share = binomial_share_band(q, n, level);
    double total = static_cast<double>(n);
    return {std::round(share.low * total), std::round(share.high * total)};
}

Band mean_band(double mean, double variance, double n, double level)
{
    double half = normal_quantile((1.0 + level) / 2.0) * std::sqrt(variance / n);
    return {mean - half, mean + half};
}

} // namespace theory
