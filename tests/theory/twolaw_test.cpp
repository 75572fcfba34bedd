// The two-law branching theory against values known by hand.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "theory/uniform_grid.h"
#include "theory/twolaw.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

constexpr double GRAIN = 1.0 / 32768;

TEST(TwoLaw, LawsAreRealisedOnTheUniformGrid)
{
    // 0.25, 0, 0.5, 0.25: sums 0.25, 0.25, 0.75, 1.0 exactly; U = 1 is below none of
    // them and still yields 4, and U = 1/4 itself is not below 0.25.
    TwoLawProcess process{10, 1.0, {{0.25, 0.0, 0.5, 0.25, 0.0}}, {{0.5, 0.0, 0.5, 0.5, -0.5}}, 1};
    BranchingLaw below = twolaw_law_at(process, 9);
    EXPECT_EQ(below.p[0], 0.25 - GRAIN);
    EXPECT_EQ(below.p[1], 0.0);
    EXPECT_EQ(below.p[2], 0.5);
    EXPECT_EQ(below.p[3], 0.25);
    EXPECT_EQ(below.p[4], GRAIN);
    // From K on, law q: its sums pass 1 after p(2), so U = 1 yields 3 and 4 never comes.
    BranchingLaw over = twolaw_law_at(process, 10);
    EXPECT_EQ(over.p[2], 0.5);
    EXPECT_EQ(over.p[3], GRAIN);
    EXPECT_EQ(over.p[4], 0.0);
}

TwoLawProcess equal_laws(std::array<double, 4> entered, std::int32_t N0)
{
    BranchingLaw law{{entered[0], entered[1], entered[2], entered[3], 0.0}};
    return {1000000, 1.0, law, law, N0};
}

TEST(TwoLaw, EqualLawsFollowTheMarkovBranchingMoments)
{
    // Critical law 0.5, 0, 0.5, 0: U = 1 gives 4, so the realised law moves 2^-15 from 0
    // to 4: m = 1 + 4 * 2^-15, f2 = 1 + 12 * 2^-15. To first order in alpha t the
    // variance is N0 (lambda' f2 t (1 + 1.5 alpha t) - alpha t).
    TwoLawProcess critical = equal_laws({0.5, 0.0, 0.5, 0.0}, 10);
    double rate = 1.0 / grid_exponential_mean();
    EXPECT_DOUBLE_EQ(twolaw_equal_mean(critical, 0.0), 10.0);
    double alpha_t = 4.0 * GRAIN * rate * 2.0;
    EXPECT_NEAR(twolaw_equal_mean(critical, 2.0), 10.0 * std::exp(alpha_t), 1e-12);
    EXPECT_NEAR(twolaw_equal_variance(critical, 2.0),
                10.0 * (rate * (1.0 + 12.0 * GRAIN) * 2.0 * (1.0 + 1.5 * alpha_t) - alpha_t), 1e-5);
    EXPECT_DOUBLE_EQ(twolaw_equal_variance(critical, 0.0), 0.0);
    // The forward equations give both moments for any law.
    for (TwoLawProcess process : {critical, equal_laws({0.3, 0.0, 0.4, 0.2}, 5), equal_laws({0.6, 0.0, 0.3, 0.1}, 20)}) {
        SizeLaw law = twolaw_size_law(process, 2.0, 1500, 6000);
        double mean = 0.0, square = 0.0;
        for (std::size_t n = 0; n < law.probability.size(); ++n) {
            mean += n * law.probability[n];
            square += double(n) * n * law.probability[n];
        }
        EXPECT_LT(law.truncated_mass, 1e-12);
        EXPECT_NEAR(mean, twolaw_equal_mean(process, 2.0), 1e-8 * mean);
        EXPECT_NEAR(square - mean * mean, twolaw_equal_variance(process, 2.0), 1e-7 * square);
    }
}

TEST(TwoLaw, ChildlessDeathsGiveTheBinomialLaw)
{
    // p(0) above 1: every death is childless, so each of N0 individuals is alive at T
    // with probability e^{-lambda' T}, independently.
    TwoLawProcess dying{3, 2.0, {{1.5, 0.0, 0.0, 0.0, -0.5}}, {{1.5, 0.0, 0.0, 0.0, -0.5}}, 6};
    double alive = std::exp(-grid_rate(2.0) * 0.7);
    SizeLaw law = twolaw_size_law(dying, 0.7, 6, 400);
    double binomial = 1.0;
    for (int n = 0; n <= 6; ++n) {
        EXPECT_NEAR(law.probability[n], binomial * std::pow(alive, n) * std::pow(1.0 - alive, 6 - n), 1e-10) << n;
        binomial = binomial * (6 - n) / (n + 1);
    }
    // What distx.dat records: one individual at T dies childless at its next death.
    SizeLaw recorded = twolaw_recorded_law(dying, 0.7, 6, 400);
    EXPECT_NEAR(recorded.probability[0], law.probability[0] + law.probability[1], 1e-15);
    EXPECT_EQ(recorded.probability[1], 0.0);
}

TEST(TwoLaw, TheSwitchAtKHoldsThePopulationNearK)
{
    // Supercritical below K = 20, subcritical from 20 on.
    TwoLawProcess held{20, 1.0, {{0.2, 0.0, 0.5, 0.2, 0.1}}, {{0.6, 0.0, 0.3, 0.1, 0.0}}, 5};
    SizeLaw fine = twolaw_size_law(held, 5.0, 200, 4000);
    EXPECT_LT(fine.halving_change, 1e-10);
    double mean = 0.0, total = 0.0;
    for (std::size_t n = 0; n < fine.probability.size(); ++n) {
        mean += n * fine.probability[n];
        total += fine.probability[n];
    }
    EXPECT_NEAR(total + fine.truncated_mass, 1.0, 1e-12);
    EXPECT_LT(fine.truncated_mass, 1e-15);
    EXPECT_GT(mean, 20.0);
    EXPECT_LT(mean, 30.0);
    // K = 1: everyone dies under q, and the laws' order matters.
    TwoLawProcess under_q{1, 1.0, {{0.2, 0.0, 0.5, 0.2, 0.1}}, {{0.6, 0.0, 0.3, 0.1, 0.0}}, 5};
    TwoLawProcess q_only = equal_laws({0.6, 0.0, 0.3, 0.1}, 5);
    EXPECT_NEAR(twolaw_size_law(under_q, 1.0, 100, 1000).probability[3],
                twolaw_size_law(q_only, 1.0, 100, 1000).probability[3], 1e-15);
    // A small state space loses mass, and says so.
    SizeLaw cramped = twolaw_size_law(equal_laws({0.2, 0.0, 0.5, 0.2}, 5), 3.0, 30, 2000);
    double kept = 0.0;
    for (double P : cramped.probability)
        kept += P;
    EXPECT_GT(cramped.truncated_mass, 0.5);
    EXPECT_NEAR(kept + cramped.truncated_mass, 1.0, 1e-9);
}

} // namespace

// The moments along the way agree with the closed forms for equal laws at every time,
// and with the law at T of twolaw_size_law for two laws.
TEST(TwoLaw, MomentsAlongTheWayFromOneIntegration)
{
    TwoLawProcess process = equal_laws({0.3, 0.0, 0.4, 0.2}, 5);
    TwoLawMoments moments = twolaw_moments(process, 2.0, 1500, 6000, 40);
    ASSERT_EQ(moments.time.size(), 41u);
    EXPECT_EQ(moments.time.front(), 0.0);
    EXPECT_DOUBLE_EQ(moments.time.back(), 2.0);
    for (std::size_t i = 0; i < moments.time.size(); ++i) {
        double t = moments.time[i];
        EXPECT_NEAR(moments.mean[i], twolaw_equal_mean(process, t), 1e-8 * moments.mean[i]) << t;
        EXPECT_NEAR(moments.variance[i], twolaw_equal_variance(process, t), 1e-7 * (1.0 + moments.variance[i])) << t;
        EXPECT_LT(moments.truncated[i], 1e-12);
    }
    TwoLawProcess held{20, 1.0, {{0.2, 0.0, 0.5, 0.2, 0.1}}, {{0.6, 0.0, 0.3, 0.1, 0.0}}, 5};
    TwoLawMoments along = twolaw_moments(held, 3.0, 300, 3000, 30);
    SizeLaw at_T = twolaw_size_law(held, 3.0, 300, 3000);
    double mean = 0.0;
    for (std::size_t n = 0; n < at_T.probability.size(); ++n)
        mean += n * at_T.probability[n];
    EXPECT_NEAR(along.mean.back(), mean, 1e-12 * mean);
    EXPECT_NEAR(along.extinct.back(), at_T.probability[0], 1e-15);
}
