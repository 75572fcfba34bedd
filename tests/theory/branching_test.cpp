// The theory of the Markov branching process against values that can be checked by
// hand: the binary law is a linear birth-death process, the critical binary law has a
// closed-form extinction probability, and the moments of the forward equations' law
// agree with the closed forms.

#include <gtest/gtest.h>

#include <cmath>

#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/uniform_grid.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

TEST(Branching, LawMomentsAndTheSamplersGridLaw)
{
    BranchingLaw law{{0.25, 0.0, 0.5, 0.25, 0.0}};
    EXPECT_NEAR(branching_law_mean(law), 1.75, 1e-15);
    EXPECT_NEAR(branching_law_variance(law), 1.1875, 1e-15);
    EXPECT_NEAR(branching_generating_function(law, 0.5), 0.25 + 0.125 + 0.03125, 1e-15);
    BranchingLaw grid = grid_branching_law(law);
    EXPECT_EQ(grid.p[0], 8191.0 / 32768.0); // U < 1/4
    EXPECT_EQ(grid.p[1], 0.0);
    EXPECT_EQ(grid.p[2], 16384.0 / 32768.0); // 1/4 <= U < 3/4
    EXPECT_EQ(grid.p[3], 8192.0 / 32768.0);  // 3/4 <= U < 1
    EXPECT_EQ(grid.p[4], 1.0 / 32768.0);     // U = 1
}

TEST(Branching, MeanAndVarianceAgreeWithTheBinaryBirthDeathProcess)
{
    // Binary splitting with p(0), p(2) at rate lambda is the birth-death process with
    // birth rate lambda p(2) and death rate lambda p(0).
    BranchingLaw law{{0.4, 0.0, 0.6, 0.0, 0.0}};
    BirthDeath same{1.3 * 0.6, 1.3 * 0.4};
    EXPECT_NEAR(branching_mean(3, 1.3, branching_law_mean(law), 1.7), birth_death_mean(same, 3, 1.7), 1e-12);
    EXPECT_NEAR(branching_variance(law, 1.3, 3, 1.7), birth_death_variance(same, 3, 1.7), 1e-12);
    EXPECT_NEAR(branching_extinct_by(law, 1.3, 3, 1.7).value, birth_death_extinct_by(same, 3, 1.7), 1e-12);
    SizeLaw size = branching_size_law(law, 1.3, 3, 1.7, 300);
    std::vector<double> exact = birth_death_size_law(same, 3, 1.7, 300);
    EXPECT_LT(size.truncated_mass, 1e-12);
    EXPECT_LT(size.halving_change, 1e-9);
    for (int k : {0, 1, 3, 10, 40})
        EXPECT_NEAR(size.probability[k], exact[k], 1e-9) << k;
    // Critical: variance N0 lambda sigma^2 t with sigma^2 = 1.
    BranchingLaw critical{{0.5, 0.0, 0.5, 0.0, 0.0}};
    EXPECT_NEAR(branching_variance(critical, 2.0, 3, 1.5), 9.0, 1e-12);
    EXPECT_NEAR(branching_mean(3, 2.0, 1.0, 1.5), 3.0, 1e-15);
}

TEST(Branching, ExtinctionProbabilityByTime)
{
    // Critical binary law: dF/dt = lambda (1 - F)^2 / 2, so F(t) = lambda t / (2 + lambda t).
    BranchingLaw critical{{0.5, 0.0, 0.5, 0.0, 0.0}};
    Solved F = branching_extinct_by(critical, 1.5, 2, 3.0);
    EXPECT_NEAR(F.value, std::pow(4.5 / 6.5, 2), 1e-12);
    EXPECT_LT(F.halving_change, 1e-12);
    // Supercritical: towards the smallest root of f(s) = s,
    // 0.25 - s + 0.5 s^2 + 0.25 s^3 = 0.25 (s - 1)(s^2 + 3 s - 1): s = (sqrt 13 - 3) / 2.
    BranchingLaw super{{0.25, 0.0, 0.5, 0.25, 0.0}};
    double root = (std::sqrt(13.0) - 3.0) / 2.0;
    EXPECT_NEAR(branching_extinct_by(super, 1.0, 1, 40.0).value, root, 1e-10);
    EXPECT_NEAR(branching_extinct_by(super, 1.0, 3, 40.0).value, root * root * root, 1e-10);
    // Subcritical and critical laws die out for sure in the end.
    BranchingLaw sub{{0.6, 0.0, 0.3, 0.1, 0.0}};
    EXPECT_NEAR(branching_extinct_by(sub, 1.0, 2, 200.0, 20000).value, 1.0, 1e-9);
}

TEST(Branching, ForwardEquationsKeepTheMomentsAndReportWhatTheyLose)
{
    BranchingLaw law{{0.25, 0.0, 0.5, 0.25, 0.0}};
    SizeLaw size = branching_size_law(law, 1.0, 2, 1.5, 800);
    double total = 0.0, mean = 0.0, square = 0.0;
    for (int k = 0; k <= 800; ++k) {
        total += size.probability[k];
        mean += k * size.probability[k];
        square += double(k) * k * size.probability[k];
    }
    EXPECT_NEAR(total + size.truncated_mass, 1.0, 1e-12);
    EXPECT_LT(size.truncated_mass, 1e-12);
    EXPECT_NEAR(size.probability[0], branching_extinct_by(law, 1.0, 2, 1.5).value, 1e-10);
    EXPECT_NEAR(mean, branching_mean(2, 1.0, 1.75, 1.5), 1e-8);
    EXPECT_NEAR(square - mean * mean, branching_variance(law, 1.0, 2, 1.5), 1e-6);
    // A state space too small loses mass, and says how much.
    SizeLaw small = branching_size_law(law, 1.0, 2, 1.5, 10);
    double kept = 0.0;
    for (double p : small.probability)
        kept += p;
    EXPECT_GT(small.truncated_mass, 0.1);
    EXPECT_NEAR(kept + small.truncated_mass, 1.0, 1e-12);
}

TEST(Branching, RecordedExtinctionsAndTheScaledSize)
{
    BranchingLaw law{{0.5, 0.0, 0.3, 0.2, 0.0}};
    SizeLaw at_T = branching_size_law(law, 1.0, 1, 2.0, 400);
    EXPECT_NEAR(branching_recorded_extinction(law, 1.0, 1, 2.0, at_T, 1.0),
                branching_extinct_by(law, 1.0, 1, 1.0).value, 1e-15);
    EXPECT_NEAR(branching_recorded_extinction(law, 1.0, 1, 2.0, at_T, 1e3),
                at_T.probability[0] + 0.5 * at_T.probability[1], 1e-12);
    // g(t) = e^(a t) with a = 0: the scaled value is n(T) / N0 and its mean is 1.
    BranchingLaw critical{{0.5, 0.0, 0.5, 0.0, 0.0}};
    SizeLaw flat = branching_size_law(critical, 1.0, 2, 1.0, 400);
    ScaledMoments plain = scaled_size_moments(flat, 1.0, 2, 1.0, 1.0, 1.0 + 1e-12, 1.0);
    EXPECT_NEAR(plain.mean, 1.0, 1e-8);
    EXPECT_NEAR(plain.second_moment - 1.0, branching_variance(critical, 1.0, 2, 1.0) / 4.0, 1e-6);
    // The linear g for m = 1 with a late T: the overshoot hardly matters, and
    // E W ~ E n(T) / (N0 lambda sigma^2 T / 2) = 2 / T.
    SizeLaw late = branching_size_law(critical, 1.0, 1, 20.0, 400);
    ScaledMoments linear = scaled_size_moments(late, 1.0, 1, 20.0, 1.0, 1.0, 1.0);
    EXPECT_NEAR(linear.mean, 2.0 / 20.0, 0.02 * 2.0 / 20.0);
    EXPECT_LT(linear.mean, 2.0 / 20.0);
}

} // namespace
