// The checks of the validation suite against tail probabilities known by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "theory/statistics.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

TEST(Statistics, TailProbabilitiesAtKnownPoints)
{
    EXPECT_NEAR(normal_two_sided_p(1.959964), 0.05, 1e-6);
    EXPECT_NEAR(normal_two_sided_p(-1.959964), 0.05, 1e-6);
    // Two degrees of freedom: P(X >= x) = e^(-x/2) exactly; one degree: the normal tail.
    for (double x : {0.1, 1.0, 5.0, 30.0})
        EXPECT_NEAR(chi_square_p(x, 2), std::exp(-0.5 * x), 1e-12) << x;
    EXPECT_NEAR(chi_square_p(3.841459, 1), 0.05, 1e-6);
    EXPECT_NEAR(chi_square_p(18.307038, 10), 0.05, 1e-6);
    EXPECT_NEAR(chi_square_p(124.342113, 100), 0.05, 1e-6);
    EXPECT_NEAR(kolmogorov_p(1.358099), 0.05, 1e-5);
    EXPECT_NEAR(kolmogorov_p(1.627624), 0.01, 1e-5);
}

TEST(Statistics, ZChecksPassBelowFourStandardErrors)
{
    Check near = z_check(1.0, 1.39, 0.1);
    EXPECT_NEAR(near.statistic, 3.9, 1e-12);
    EXPECT_TRUE(check_passes(near));
    EXPECT_FALSE(check_passes(z_check(1.0, 0.59, 0.1)));
    Check share = share_check(30, 100, 0.5);
    EXPECT_NEAR(share.standard_error, 0.05, 1e-15);
    EXPECT_NEAR(share.statistic, -4.0, 1e-12);
    EXPECT_FALSE(check_passes(share));
    Check mean = mean_check({1.0, 2.0, 3.0, 4.0}, 2.0, 1.0);
    EXPECT_NEAR(mean.observed, 2.5, 1e-15);
    EXPECT_NEAR(mean.statistic, 1.0, 1e-12);
}

TEST(Statistics, ChiSquarePoolsCellsUntilEachExpectsEnough)
{
    // Expected 2, 2, 2, 10, 3, 1: the pools are {2,2,2}, {10}, {3,1}: 6, 10, 4 -> the
    // last short pool joins the one before: 6 and 14, one degree of freedom.
    Check pooled = chi_square_check({4, 2, 0, 9, 4, 1}, {2, 2, 2, 10, 3, 1});
    EXPECT_EQ(pooled.degrees_of_freedom, 1);
    EXPECT_NEAR(pooled.statistic, 0.0, 1e-12);
    EXPECT_NEAR(pooled.p_value, 1.0, 1e-12);
    Check off = chi_square_check({30, 70}, {50, 50});
    EXPECT_NEAR(off.statistic, 16.0, 1e-12);
    EXPECT_NEAR(off.p_value, std::erfc(4.0 / std::sqrt(2.0)), 1e-9);
    EXPECT_FALSE(check_passes(off));
}

TEST(Statistics, KolmogorovOnThePrintedGrid)
{
    // Every value of a uniform law on (0, 1) printed with three decimals, once each, is
    // the grid law itself: no distance at all once the rounding is modelled, and a
    // distance of half a step when it is not.
    std::vector<double> grid;
    for (int k = 0; k < 1000; ++k)
        grid.push_back((k + 0.5) / 1000.0);
    auto uniform = [](double x) { return std::clamp(x, 0.0, 1.0); };
    std::vector<double> printed;
    for (double x : grid)
        printed.push_back(std::round(x * 1000.0) / 1000.0);
    Check exact = kolmogorov_check(grid, uniform, 0.0);
    EXPECT_NEAR(exact.statistic, 0.0005, 1e-12);
    Check rounded = kolmogorov_check(printed, uniform);
    EXPECT_LT(rounded.statistic, 0.0011);
    EXPECT_TRUE(check_passes(rounded));
    // The same values against a law shifted by a tenth.
    Check shifted = kolmogorov_check(printed, [](double x) { return std::clamp(x - 0.1, 0.0, 1.0); });
    EXPECT_NEAR(shifted.statistic, 0.1, 0.002);
    EXPECT_FALSE(check_passes(shifted));
}

} // namespace
