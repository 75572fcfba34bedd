// The bands of sampling error against values worked out here by other routes: the
// normal quantile against tabulated values, the binomial band against quantiles from
// the law's probabilities formed by their own recurrence, and the mean's band by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "theory/bands.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

TEST(Bands, NormalQuantileAtTabulatedPoints)
{
    struct Case {
        double p;
        double z;
    };
    // The quantiles printed in every table of the normal law, to sixteen digits.
    const Case cases[] = {
        {0.5, 0.0},
        {0.975, 1.959963984540054},
        {0.995, 2.5758293035489004},
        {0.95, 1.6448536269514722},
        {0.8413447460685429, 1.0}, // Phi(1)
        {0.001, -3.090232306167813},
        {1e-10, -6.361340902404056},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(normal_quantile(c.p), c.z, 1e-13 * std::max(1.0, std::fabs(c.z))) << c.p;
        // 1 - p rounds p's complement; at 1e-10 that moves z by 1.6e-8 already.
        if (c.p >= 1e-3) {
            EXPECT_NEAR(normal_quantile(1.0 - c.p), -c.z, 1e-12) << c.p;
        }
    }
}

// The central quantiles of the binomial law by the recurrence
// P(k + 1) = P(k) (n - k) / (k + 1) q / (1 - q) from P(0) = (1 - q)^n, in long double.
Band reference_share_band(double q, long n, double level)
{
    long double mass = std::pow(1.0L - q, static_cast<long double>(n)), cumulative = 0.0L;
    long k_low = -1, k_high = -1;
    for (long k = 0; k <= n; ++k) {
        cumulative += mass;
        if (k_low < 0 && cumulative >= (1.0L - level) / 2.0L)
            k_low = k;
        if (k_high < 0 && cumulative >= (1.0L + level) / 2.0L)
            k_high = k;
        mass = mass * static_cast<long double>(n - k) / static_cast<long double>(k + 1) * q / (1.0L - q);
    }
    return {static_cast<double>(k_low) / n, static_cast<double>(k_high) / n};
}

TEST(Bands, BinomialShareBandHoldsTheLawsCentralQuantiles)
{
    // By hand: of 10 fair coins P(X <= 1) = 11/1024 < 0.025 <= P(X <= 2) = 56/1024, and
    // P(X <= 7) = 968/1024 < 0.975 <= P(X <= 8) = 1013/1024. Of 20 with q = 0.05,
    // P(X = 0) = 0.95^20 = 0.358, and P(X <= 2) = 0.925 < 0.975 <= P(X <= 3) = 0.984.
    Band coins = binomial_share_band(0.5, 10, 0.95);
    EXPECT_DOUBLE_EQ(coins.low, 0.2);
    EXPECT_DOUBLE_EQ(coins.high, 0.8);
    Band rare = binomial_share_band(0.05, 20, 0.95);
    EXPECT_DOUBLE_EQ(rare.low, 0.0);
    EXPECT_DOUBLE_EQ(rare.high, 0.15);

    struct Case {
        double q;
        long n;
        double level;
    };
    const Case cases[] = {{0.5, 100, 0.95},  {0.676, 20, 0.99},  {0.3, 1000, 0.99}, {0.01, 500, 0.99},
                          {0.999, 300, 0.95}, {0.2, 5000, 0.99}, {0.5, 1, 0.5}};
    for (const Case& c : cases) {
        Band band = binomial_share_band(c.q, c.n, c.level);
        Band reference = reference_share_band(c.q, c.n, c.level);
        EXPECT_DOUBLE_EQ(band.low, reference.low) << c.q << " " << c.n;
        EXPECT_DOUBLE_EQ(band.high, reference.high) << c.q << " " << c.n;
    }
}

TEST(Bands, BinomialBandMeetsTheNormalOneForManySamplesAndStaysInsideItsRange)
{
    // A million samples: the band is q -+ z sqrt(q (1 - q) / n) to within the grain 1/n
    // and the skew of the law, z = 2.5758 for 99 %.
    Band band = binomial_share_band(0.3, 1000000, 0.99);
    double half = 2.5758293035489004 * std::sqrt(0.3 * 0.7 / 1e6);
    EXPECT_NEAR(band.low, 0.3 - half, 3e-6);
    EXPECT_NEAR(band.high, 0.3 + half, 3e-6);
    // Certain and impossible events have no spread; counts are n times the shares.
    EXPECT_DOUBLE_EQ(binomial_share_band(0.0, 50, 0.99).high, 0.0);
    EXPECT_DOUBLE_EQ(binomial_share_band(1.0, 50, 0.99).low, 1.0);
    Band count = binomial_count_band(0.5, 10, 0.95);
    EXPECT_DOUBLE_EQ(count.low, 2.0);
    EXPECT_DOUBLE_EQ(count.high, 8.0);
}

TEST(Bands, MeanBandIsTheCentralLimitInterval)
{
    // A mean of 100 samples of variance 4: standard error 0.2, z = 1.959964 at 95 %.
    Band band = mean_band(10.0, 4.0, 100.0, 0.95);
    EXPECT_NEAR(band.low, 10.0 - 0.3919927969080108, 1e-12);
    EXPECT_NEAR(band.high, 10.0 + 0.3919927969080108, 1e-12);
    // Of 2.5 expected samples alive, variance 10: standard error 2, z = 2.5758 at 99 %.
    Band alive = mean_band(3.0, 10.0, 2.5, 0.99);
    EXPECT_NEAR(alive.high - alive.low, 2.0 * 2.0 * 2.5758293035489004, 1e-12);
}

} // namespace
