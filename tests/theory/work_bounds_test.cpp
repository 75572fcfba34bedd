// The theory bounds its own work: answers that a folder may hold but no run could have
// used (a negative size, an infinite time, a rate or a size beyond what a grid can
// take) give an unsolved result at once, never an index out of range, an allocation
// that fails or minutes of work.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "theory/age_dependent.h"
#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/epidemic.h"
#include "theory/twolaw.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
const BranchingLaw LAW{{0.25, 0.0, 0.5, 0.25, 0.0}};

TEST(WorkBounds, SizeLawsOutsideTheirStatesAreUnsolved)
{
    struct Case {
        const char* what;
        double lambda;
        int N0;
        double T;
        int largest;
    };
    const Case cases[] = {
        {"a negative initial size", 1.0, -1, 2.0, 200},
        {"a negative initial size at T = 0", 1.0, -1, 0.0, 200},
        {"an infinite time", 1.0, 1, INF, 200},
        {"a rate whose steps take minutes", 1e9, 1, 1.0, 1},
        {"more states than a table holds", 1.0, 1, 1e-12, INT_MAX - 1},
        {"a negative rate", -1.0, 1, 1.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SizeLaw law = branching_size_law(LAW, c.lambda, c.N0, c.T, c.largest);
        EXPECT_TRUE(law.probability.empty());
        EXPECT_TRUE(std::isnan(law.truncated_mass));
        EXPECT_TRUE(std::isnan(branching_recorded_extinction(LAW, c.lambda, 1, 1.0, law, 2.0)));
    }
    // The bounds leave the sizes the pictures solve alone.
    SizeLaw solved = branching_size_law(LAW, 1.0, 100, 50.0, 200);
    EXPECT_EQ(solved.probability.size(), 201u);
}

TEST(WorkBounds, TwoLawForwardEquationsOutsideTheirStatesAreUnsolved)
{
    TwoLawProcess negative{10, 1.0, LAW, LAW, -1};
    EXPECT_TRUE(twolaw_size_law(negative, 1.0, 50, 200).probability.empty());
    EXPECT_TRUE(twolaw_recorded_law(negative, 1.0, 50, 200).probability.empty());
    EXPECT_TRUE(twolaw_moments(negative, 1.0, 50, 200, 300).time.empty());
    TwoLawProcess fine{10, 1.0, LAW, LAW, 1};
    EXPECT_TRUE(twolaw_moments(fine, 1.0, 50, 200, 0).time.empty());
    EXPECT_TRUE(twolaw_size_law(fine, 1.0, 2000000, 2000000000).probability.empty());
    EXPECT_EQ(twolaw_moments(fine, 1.0, 50, 600, 300).time.size(), 301u);
}

TEST(WorkBounds, RenewalGridsBeyondTheirBoundsAreUnsolved)
{
    AgeDependentProcess process{1.5f, LAW, 10};
    for (double horizon : {1e9, INF, -1.0}) {
        SCOPED_TRACE(horizon);
        AgeDependentMoments moments = age_dependent_moments(process, horizon, 1e-3 * std::sqrt(1e9 / 20.0));
        EXPECT_TRUE(moments.mean.values.empty());
        EXPECT_TRUE(std::isnan(grid_value(moments.mean, 1.0)));
    }
    // A step so fine that the lifetimes' grid alone would not fit.
    AgeProfile profile = age_profile_at(process, 1e-30, 1e-32);
    EXPECT_TRUE(std::isnan(expected_alive(profile)));
    EXPECT_TRUE(std::isnan(expected_ages_between(profile, 0.0, 1.0)));
    // An exponent of 0 or less has no lifetimes in (0, 1]: childbirths would fall past
    // the grid of H_0.
    for (float a : {-2.0f, 0.0f, NAN}) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(brood_mean(BroodProcess{a, LAW, 1}, 1.0, 1e-2).values.empty());
        EXPECT_TRUE(age_dependent_moments(AgeDependentProcess{a, LAW, 1}, 1.0, 1e-2).mean.values.empty());
        EXPECT_TRUE(std::isnan(malthusian_parameter(AgeDependentProcess{a, LAW, 1})));
    }
    EXPECT_EQ(age_dependent_moments(process, 2.0, 1e-3).mean.values.size(), 2001u);
}

TEST(WorkBounds, ManyAncestorsTakeTheLawFromPowersOfTwo)
{
    // lambda = mu = 1 at t = 1e10: one line is extinct with alpha = beta = x / (1 + x),
    // x = 1e10, so N0 = 2^31 - 1 lines have P(0) = alpha^N0 and
    // P(1) = N0 alpha^(N0 - 1) (1 - alpha)^2.
    const BirthDeath process{1.0, 1.0};
    const int n0 = INT_MAX;
    const double t = 1e10;
    const double alpha = 1e10 / (1.0 + 1e10);
    std::vector<double> law = birth_death_size_law(process, n0, t, 1);
    ASSERT_EQ(law.size(), 2u);
    // 31 squarings of alpha round at most about n0 times 2^-53 apart.
    EXPECT_NEAR(law[0] / std::pow(alpha, n0), 1.0, 1e-6);
    EXPECT_NEAR(law[1] / (n0 * std::pow(alpha, n0 - 1) * (1.0 - alpha) * (1.0 - alpha)), 1.0, 1e-6);
    EXPECT_TRUE(std::isfinite(birth_death_recorded_extinction(process, n0, t, 2.0 * t)));
    // 300 ancestors on 0..2000 (beyond one ancestor after another): the whole law and
    // its mean n0 e^((lambda - mu) t), the mass above 2000 far below 1e-12.
    std::vector<double> wide = birth_death_size_law({1.0, 0.5}, 300, 0.5, 2000);
    ASSERT_EQ(wide.size(), 2001u);
    double total = 0.0, mean = 0.0;
    for (std::size_t k = 0; k < wide.size(); ++k) {
        total += wide[k];
        mean += static_cast<double>(k) * wide[k];
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_NEAR(mean / birth_death_mean({1.0, 0.5}, 300, 0.5), 1.0, 1e-12);
    EXPECT_TRUE(birth_death_size_law(process, 1, 1.0, INT_MAX).empty());
}

TEST(WorkBounds, ChainsBeyondTheirTablesAreUnsolved)
{
    OutbreakFate fate = outbreak_fate(2.0, 1.0, 1, 100000, false);
    EXPECT_TRUE(std::isnan(fate.extinction_probability));
    EXPECT_TRUE(std::isnan(fate.epidemic_probability));
    EXPECT_TRUE(outbreak_deaths_law(2.0, 1.0, 1, 1e12).empty());
    EXPECT_TRUE(outbreak_deaths_law(2.0, 1.0, 1, INF).empty());
    EXPECT_EQ(outbreak_deaths_law(2.0, 1.0, 0, 1e12).size(), 1u);
    StageSum stages = logistic_reach_time(1, INT_MAX, 1.0, INT_MAX);
    EXPECT_TRUE(std::isnan(stages.mean));
    EXPECT_FALSE(std::isnan(outbreak_fate(2.0, 1.0, 1, 1000, false).extinction_probability));
}

} // namespace
