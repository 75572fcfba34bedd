// The renewal equations of the age-dependent processes against values known by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "theory/age_dependent.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

constexpr double GRAIN = 1.0 / 32768;

TEST(Lifetimes, RealisedLawHasTheGridAtoms)
{
    // a = 1: the lifetimes are the variates j/32768 themselves.
    LifetimeLaw uniform = realised_lifetime_law(1.0f);
    EXPECT_EQ(uniform.lifetimes.front(), static_cast<float>(GRAIN));
    EXPECT_EQ(uniform.lifetimes.back(), 1.0f);
    EXPECT_EQ(lifetime_distribution(uniform, 0.5), 0.5);
    EXPECT_EQ(lifetime_distribution(uniform, 0.5 - GRAIN / 2), 0.5 - GRAIN);
    EXPECT_EQ(lifetime_distribution(uniform, 1.0), 1.0);
    EXPECT_EQ(lifetime_survival(uniform, 0.0), 1.0);
    // a = 5: x^5, shortest lifetime 2^-3.
    LifetimeLaw long_lived = realised_lifetime_law(5.0f);
    EXPECT_NEAR(long_lived.lifetimes.front(), 0.125, 1e-7);
    for (double x : {0.3, 0.6, 0.9})
        EXPECT_NEAR(lifetime_distribution(long_lived, x), std::pow(x, 5.0), GRAIN) << x;
}

TEST(Renewal, TypeTwoMeanBeforeTheFirstDeathsEnd)
{
    // a = 1, t <= 1: M1' = m M1 - 1, so M1(t) = 1/m + (1 - 1/m) e^{m t}, for uniform
    // lifetimes. The realised lifetimes are the grid points j/32768, on average 2^-16
    // longer than uniform ones, which slows the growth by a few parts in 10^5.
    AgeDependentProcess process{1.0f, {{0.25, 0.25, 0.25, 0.25, 0.0}}, 5};
    double m = branching_law_mean(grid_branching_law(process.law));
    AgeDependentMoments moments = age_dependent_moments(process, 1.0, 1.0 / 2000);
    for (double t : {0.25, 0.5, 1.0}) {
        double expected = 5.0 * (1.0 / m + (1.0 - 1.0 / m) * std::exp(m * t));
        EXPECT_NEAR(grid_value(moments.mean, t), expected, 1e-4 * expected) << t;
    }
    // Its second moment by a fine Runge-Kutta: V1' = m V1 + f2 M1^2 - 1, V1(0) = 1.
    BranchingLaw realised = grid_branching_law(process.law);
    double f2 = branching_law_variance(realised) + m * m - m;
    auto M1 = [&](double t) { return 1.0 / m + (1.0 - 1.0 / m) * std::exp(m * t); };
    auto dV = [&](double t, double V) { return m * V + f2 * M1(t) * M1(t) - 1.0; };
    double V = 1.0, h = 1e-4;
    for (int i = 0; i < 10000; ++i) {
        double t = i * h;
        double k1 = dV(t, V), k2 = dV(t + h / 2, V + h / 2 * k1), k3 = dV(t + h / 2, V + h / 2 * k2),
               k4 = dV(t + h, V + h * k3);
        V += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    double variance = 5.0 * (V - M1(1.0) * M1(1.0));
    EXPECT_NEAR(grid_value(moments.variance, 1.0), variance, 3e-4 * variance);
}

TEST(Renewal, LawsWithoutGrowthOrWithoutOffspring)
{
    // Exactly one offspring at every death (p(1) = 2 leaves no other count): the size
    // never changes, and the discrete scheme keeps it exactly.
    AgeDependentMoments constant = age_dependent_moments({0.5f, {{0.0, 2.0, 0.0, 0.0, 0.0}}, 7}, 3.0, 1.0 / 500);
    for (double t : {0.001, 0.7, 1.0, 2.5, 3.0}) {
        EXPECT_NEAR(grid_value(constant.mean, t), 7.0, 1e-12) << t;
        EXPECT_NEAR(grid_value(constant.variance, t), 0.0, 1e-10) << t;
    }
    // No offspring: each initial individual is alive at t with probability 1 - G(t),
    // independently, so the mean is N0 (1 - t^a) and the variance N0 t^a (1 - t^a).
    AgeDependentMoments dying = age_dependent_moments({2.0f, {{1.5, 0.0, 0.0, 0.0, 0.0}}, 4}, 2.0, 1.0 / 1000);
    for (double t : {0.3, 0.8, 1.5}) {
        double G = std::min(1.0, t * t);
        EXPECT_NEAR(grid_value(dying.mean, t), 4.0 * (1.0 - G), 2e-4) << t;
        EXPECT_NEAR(grid_value(dying.variance, t), 4.0 * G * (1.0 - G), 2e-4) << t;
    }
}

TEST(Renewal, HalvingTheStepMovesTheMeanByLittle)
{
    // The trapezoids converge as step^2 for a >= 1 and about as step^1.5 for a = 0.5,
    // whose lifetime density is unbounded at 0; at step 1/2000 the mean is good to a
    // few parts in 10^4 even then (a fast-growing law, mean 2140 at t = 3).
    for (float a : {0.5f, 1.0f, 5.0f}) {
        AgeDependentProcess process{a, {{0.2, 0.2, 0.4, 0.2, 0.0}}, 10};
        AgeDependentMoments coarse = age_dependent_moments(process, 3.0, 1.0 / 1000);
        AgeDependentMoments fine = age_dependent_moments(process, 3.0, 1.0 / 2000);
        double mean = grid_value(fine.mean, 3.0);
        EXPECT_NEAR(grid_value(coarse.mean, 3.0), mean, 3e-4 * mean) << a;
        EXPECT_NEAR(grid_value(coarse.variance, 3.0), grid_value(fine.variance, 3.0),
                    1e-3 * grid_value(fine.variance, 3.0))
            << a;
    }
}

TEST(Brood, BeforeAnyChildCanGiveBirth)
{
    // Until 0.15 nobody gives birth: the mean is N0 (1 - G(t)). Until 0.3 only the
    // initial individuals have given birth, and their children, younger than 0.15, are
    // alive with probability 1 - G(age). For a = 1: N0 [1 - t + m E(1{0.15 <= C <= t} (1 - (t - C)))],
    // C = V L with V uniform on (0.2, 0.6] and L uniform on (0, 1], by a midpoint rule.
    BroodProcess process{1.0f, {{0.1, 0.2, 0.4, 0.3, 0.0}}, 3};
    double m = branching_law_mean(grid_branching_law(process.law));
    GridFunction mean = brood_mean(process, 0.3, 1.0 / 2000);
    EXPECT_NEAR(grid_value(mean, 0.1), 3.0 * 0.9, 1e-4);
    for (double t : {0.2, 0.25, 0.29}) {
        const int cells = 2000;
        double sum = 0.0;
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                double V = 0.2 + 0.4 * (i + 0.5) / cells, L = (j + 0.5) / cells, C = V * L;
                if (C >= 0.15 && C <= t)
                    sum += 1.0 - (t - C);
            }
        double expected = 3.0 * (1.0 - t + m * sum / (double(cells) * cells));
        EXPECT_NEAR(grid_value(mean, t), expected, 2e-4 * expected) << t;
    }
}

TEST(Brood, ChildlessLawAndRefinement)
{
    GridFunction dying = brood_mean({2.0f, {{1.5, 0.0, 0.0, 0.0, 0.0}}, 5}, 1.2, 1.0 / 1000);
    for (double t : {0.2, 0.7, 1.1})
        EXPECT_NEAR(grid_value(dying, t), 5.0 * (1.0 - std::min(1.0, t * t)), 2e-4) << t;
    BroodProcess process{2.0f, {{0.1, 0.2, 0.4, 0.3, 0.0}}, 5};
    double coarse = grid_value(brood_mean(process, 2.0, 1.0 / 1000), 2.0);
    double fine = grid_value(brood_mean(process, 2.0, 1.0 / 2000), 2.0);
    EXPECT_NEAR(coarse, fine, 1e-5 * fine);
}

} // namespace

namespace {

TEST(AgeProfile, AgesAddUpToTheMeanSizeAndLieBelowT)
{
    // Two types: the mean size of the profile is the renewal mean of lifespanmean, and
    // every child alive at T is younger than T and than the longest lifetime, 1.
    for (AgeDependentProcess process : {AgeDependentProcess{2.0f, {{0.2, 0.1, 0.4, 0.2, 0.1}}, 50},
                                        AgeDependentProcess{0.5f, {{0.3, 0.2, 0.3, 0.2, 0.0}}, 20}}) {
        const double T = 2.5;
        AgeProfile profile = age_profile_at(process, T, 1.0 / 2000);
        AgeDependentMoments moments = age_dependent_moments(process, T + 0.01, 1.0 / 2000);
        double mean = grid_value(moments.mean, T);
        EXPECT_NEAR(expected_alive(profile), mean, 2e-3 * mean) << process.a;
        EXPECT_NEAR(expected_ages_between(profile, 0.0, 1.0), expected_alive(profile), 1e-9 * mean);
        EXPECT_EQ(profile.initial_alive, 0.0);
        double halves = expected_ages_between(profile, 0.0, 0.5) + expected_ages_between(profile, 0.5, 1.0);
        EXPECT_NEAR(halves, expected_alive(profile), 1e-9 * mean);
        // Everybody alive at T dies within one lifetime of it.
        EXPECT_NEAR(expected_remaining_between(profile, 0.0, 1.0), expected_alive(profile), 2e-3 * mean);
    }
}

TEST(AgeProfile, BeforeTheFirstDeathsEveryoneIsInitial)
{
    // a = 5: no lifetime is below 2^-3, so at T = 0.1 the N0 initial individuals are all
    // alive, aged T, with the remaining lives L - T.
    AgeDependentProcess process{5.0f, {{0.2, 0.2, 0.6, 0.0, 0.0}}, 10};
    AgeProfile profile = age_profile_at(process, 0.1, 1.0 / 1000);
    EXPECT_DOUBLE_EQ(profile.initial_alive, 10.0);
    EXPECT_DOUBLE_EQ(expected_ages_between(profile, 0.09, 0.11), 10.0);
    EXPECT_DOUBLE_EQ(expected_ages_between(profile, 0.0, 0.09), 0.0);
    // P(L - T < 0.5) = 0.6^5.
    EXPECT_NEAR(expected_remaining_between(profile, 0.0, 0.5), 10 * std::pow(0.6, 5.0), 10 * GRAIN);
}

TEST(AgeProfile, MalthusianParameterOfUniformLifetimes)
{
    // a = 1: m int_0^1 e^(-alpha x) dx = m (1 - e^(-alpha)) / alpha = 1; the realised
    // lifetimes are the grid points, within 2^-15 of uniform ones.
    for (double p2 : {0.3, 0.5, 0.2}) {
        AgeDependentProcess process{1.0f, {{0.5 - p2 / 2, 0.0, p2, 0.5 - p2 / 2, 0.0}}, 1};
        double m = branching_law_mean(grid_branching_law(process.law));
        double alpha = malthusian_parameter(process);
        EXPECT_NEAR(m * (1.0 - std::exp(-alpha)) / alpha, 1.0, 1e-4) << p2;
        EXPECT_EQ(alpha > 0.0, m > 1.0) << p2;
    }
}

} // namespace

namespace {

TEST(Extinction, LawsWithoutOffspringOrWithOneAndUniformLifetimes)
{
    // No offspring (p(0) = 2 leaves no other count, even for U = 1): a line is extinct
    // once its one lifetime is over, and is a single individual until then.
    AgeDependentExtinction dying = age_dependent_extinction({2.0f, {{2.0, 0.0, 0.0, 0.0, 0.0}}, 1}, 2.0, 1.0 / 1000);
    // Exactly one offspring (p(1) = 2): never extinct, always one.
    AgeDependentExtinction one = age_dependent_extinction({0.5f, {{0.0, 2.0, 0.0, 0.0, 0.0}}, 1}, 2.0, 1.0 / 1000);
    for (double t : {0.3, 0.8, 1.5}) {
        double G = std::min(1.0, t * t);
        EXPECT_NEAR(grid_value(dying.extinct, t), G, 2e-4) << t;
        EXPECT_NEAR(grid_value(dying.single, t), 1.0 - G, 2e-4) << t;
        EXPECT_NEAR(grid_value(one.extinct, t), 0.0, 1e-12) << t;
        EXPECT_NEAR(grid_value(one.single, t), 1.0, 1e-12) << t;
    }
    // a = 1, t <= 1: q' = f(q) and P1' = f'(q) P1 - 1 from q = 0, P1 = 1 (fine Runge-Kutta).
    AgeDependentProcess process{1.0f, {{0.3, 0.2, 0.2, 0.3, 0.0}}, 1};
    BranchingLaw f = grid_branching_law(process.law);
    AgeDependentExtinction solved = age_dependent_extinction(process, 1.0, 1.0 / 2000);
    auto slope = [&](double s) { return f.p[1] + 2 * f.p[2] * s + 3 * f.p[3] * s * s + 4 * f.p[4] * s * s * s; };
    auto dq = [&](double q) { return branching_generating_function(f, q); };
    double q = 0.0, P1 = 1.0, h = 1e-4;
    for (int i = 1; i <= 10000; ++i) {
        double k1 = dq(q), k2 = dq(q + h / 2 * k1), k3 = dq(q + h / 2 * k2), k4 = dq(q + h * k3);
        // P1 with q taken at the step's middle and ends, by the same scheme.
        double qm = q + h / 2 * k1, qe = q + h * k1;
        double l1 = slope(q) * P1 - 1, l2 = slope(qm) * (P1 + h / 2 * l1) - 1, l3 = slope(qm) * (P1 + h / 2 * l2) - 1,
               l4 = slope(qe) * (P1 + h * l3) - 1;
        q += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
        P1 += h / 6 * (l1 + 2 * l2 + 2 * l3 + l4);
        if (i % 2500 == 0) {
            EXPECT_NEAR(grid_value(solved.extinct, i * h), q, 1e-4) << i * h;
            EXPECT_NEAR(grid_value(solved.single, i * h), P1, 1e-4) << i * h;
        }
    }
}

} // namespace
