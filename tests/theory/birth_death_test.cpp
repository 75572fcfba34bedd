// The theory of the birth and birth-death processes, of the epidemic and of the
// programs' uniform grid, against values that can be checked by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "theory/birth_death.h"
#include "theory/epidemic.h"
#include "theory/uniform_grid.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

TEST(UniformGrid, EventsDecidedByTheStrictTestOnThe32768Values)
{
    EXPECT_EQ(grid_probability(1.0), 32767.0 / 32768.0);       // U = 1 fails even q = 1
    EXPECT_EQ(grid_probability(0.5), 16383.0 / 32768.0);       // U = 1/2 itself fails
    EXPECT_EQ(grid_probability(1.0 / 3.0), 10922.0 / 32768.0); // 10923/32768 > 1/3
    EXPECT_EQ(grid_probability(0.0), 0.0);
    EXPECT_EQ(grid_probability(-0.5), 0.0);
    EXPECT_EQ(grid_probability(1.5), 1.0);
    // Stirling: E[-ln U] = ln 32768 - ln(32768!) / 32768 = 1 - ln(2 pi 32768) / (2 * 32768) + ...
    double stirling = 1.0 - 0.5 * std::log(2.0 * M_PI * 32768.0) / 32768.0;
    EXPECT_NEAR(grid_exponential_mean(), stirling, 1e-8);
    EXPECT_NEAR(1.0 - grid_exponential_mean(), 1.87e-4, 0.01e-4);
    EXPECT_NEAR(grid_exponential_second_moment(), 2.0, 3e-3);
    EXPECT_NEAR(grid_rate(2.0), 2.0 / grid_exponential_mean(), 1e-15);
}

TEST(PureBirth, NegativeBinomialLawWithItsMeanAndVariance)
{
    // One ancestor: the geometric law e^(-lt) (1 - e^(-lt))^(k - 1).
    double p = std::exp(-0.7);
    for (int k : {1, 2, 5})
        EXPECT_NEAR(pure_birth_size_probability(1, 0.7, 1.0, k), p * std::pow(1.0 - p, k - 1), 1e-14) << k;
    EXPECT_EQ(pure_birth_size_probability(3, 0.7, 1.0, 2), 0.0);
    // Three ancestors, size 4 at t: C(3, 2) p^3 (1 - p).
    EXPECT_NEAR(pure_birth_size_probability(3, 0.7, 1.0, 4), 3.0 * p * p * p * (1.0 - p), 1e-14);
    double total = 0.0, mean = 0.0, square = 0.0;
    for (int k = 3; k < 4000; ++k) {
        double q = pure_birth_size_probability(3, 0.7, 1.5, k);
        total += q;
        mean += k * q;
        square += double(k) * k * q;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_NEAR(mean, pure_birth_mean(3, 0.7, 1.5), 1e-9);
    EXPECT_NEAR(mean, 3.0 * std::exp(1.05), 1e-9);
    EXPECT_NEAR(square - mean * mean, pure_birth_variance(3, 0.7, 1.5), 1e-7);
}

TEST(BirthDeath, ExtinctionByTimeAndItsLimit)
{
    // lambda = mu: (lambda t / (1 + lambda t))^n0.
    EXPECT_NEAR(birth_death_extinct_by({1.5, 1.5}, 2, 2.0), std::pow(3.0 / 4.0, 2), 1e-15);
    EXPECT_EQ(birth_death_extinction_limit({1.5, 1.5}, 2), 1.0);
    // lambda > mu: towards (mu / lambda)^n0; lambda < mu: towards 1.
    EXPECT_NEAR(birth_death_extinct_by({2.0, 1.0}, 3, 60.0), 0.125, 1e-12);
    EXPECT_NEAR(birth_death_extinction_limit({2.0, 1.0}, 3), 0.125, 1e-15);
    EXPECT_NEAR(birth_death_extinct_by({1.0, 2.0}, 3, 60.0), 1.0, 1e-12);
    EXPECT_EQ(birth_death_extinction_limit({1.0, 2.0}, 3), 1.0);
    // A pure death process: every line is gone by t with probability 1 - e^(-mu t).
    EXPECT_NEAR(birth_death_extinct_by({0.0, 2.0}, 1, 0.5), 1.0 - std::exp(-1.0), 1e-15);
    EXPECT_EQ(birth_death_extinct_by({1.0, 2.0}, 2, 0.0), 0.0);
}

TEST(BirthDeath, SizeLawAgreesWithItsMeanVarianceAndExtinction)
{
    struct Parameters {
        BirthDeath process;
        int n0;
        double t;
    };
    const Parameters cases[] = {{{1.0, 2.0}, 3, 0.8}, {{2.0, 1.0}, 2, 1.2}, {{1.0, 1.0}, 4, 2.0}, {{1.0, 0.0}, 2, 1.0}};
    for (const auto& c : cases) {
        std::vector<double> law = birth_death_size_law(c.process, c.n0, c.t, 3000);
        double total = 0.0, mean = 0.0, square = 0.0;
        for (int k = 0; k <= 3000; ++k) {
            total += law[k];
            mean += k * law[k];
            square += double(k) * k * law[k];
        }
        EXPECT_NEAR(total, 1.0, 1e-12) << c.process.lambda << " " << c.process.mu;
        EXPECT_NEAR(law[0], birth_death_extinct_by(c.process, c.n0, c.t), 1e-14);
        EXPECT_NEAR(mean, birth_death_mean(c.process, c.n0, c.t), 1e-9);
        EXPECT_NEAR(square - mean * mean, birth_death_variance(c.process, c.n0, c.t), 1e-7);
    }
    // Without deaths the law is the pure birth one.
    std::vector<double> yule = birth_death_size_law({0.7, 0.0}, 3, 1.5, 10);
    EXPECT_NEAR(yule[6], pure_birth_size_probability(3, 0.7, 1.5, 6), 1e-14);
}

TEST(BirthDeath, RecordedExtinctionsAddThoseAtTheFirstJumpAfterT)
{
    BirthDeath process{1.0, 2.0};
    double T = 0.5;
    std::vector<double> at_T = birth_death_size_law(process, 2, T, 1);
    EXPECT_NEAR(birth_death_recorded_extinction(process, 2, T, 0.3), birth_death_extinct_by(process, 2, 0.3), 1e-15);
    EXPECT_NEAR(birth_death_recorded_extinction(process, 2, T, T), at_T[0], 1e-15);
    EXPECT_NEAR(birth_death_recorded_extinction(process, 2, T, 1e6), at_T[0] + at_T[1] * 2.0 / 3.0, 1e-15);
    double after = at_T[0] + at_T[1] * 2.0 / 3.0 * (1.0 - std::exp(-3.0 * 0.1));
    EXPECT_NEAR(birth_death_recorded_extinction(process, 2, T, T + 0.1), after, 1e-15);
}

TEST(Epidemic, OneAndTwoStepChainsByHand)
{
    // From (1, 2): q = d / (b/2 + d), the only event ends the sample either way.
    OutbreakFate one = outbreak_fate(2.0, 1.0, 1, 2, false);
    EXPECT_NEAR(one.extinction_probability, 0.5, 1e-15);
    EXPECT_NEAR(one.epidemic_probability, 0.5, 1e-15);
    EXPECT_NEAR(one.extinction_mean_time, 0.5, 1e-15); // r = (b/2 + d) * 1 = 2
    EXPECT_NEAR(one.epidemic_mean_time, 0.5, 1e-15);
    EXPECT_NEAR(one.extinction_time_variance, 0.25, 1e-15);
    OutbreakFate grid = outbreak_fate(2.0, 1.0, 1, 2, true);
    EXPECT_EQ(grid.extinction_probability, 16383.0 / 32768.0);
    EXPECT_NEAR(grid.extinction_mean_time, grid_exponential_mean() / 2.0, 1e-15);
    // From (1, 3): death ends it; a birth leads to (2, 3), whose death leads to (1, 2)
    // and whose birth is an epidemic.
    double b = 1.5, d = 1.0;
    double q13 = d / (2.0 / 3.0 * b + d), r13 = 2.0 / 3.0 * b + d;
    double q23 = d / (1.0 / 3.0 * b + d), r23 = 2.0 * (1.0 / 3.0 * b + d);
    double q12 = d / (0.5 * b + d), r12 = 0.5 * b + d;
    OutbreakFate two = outbreak_fate(b, d, 1, 3, false);
    double extinction = q13 + (1 - q13) * q23 * q12;
    EXPECT_NEAR(two.extinction_probability, extinction, 1e-15);
    EXPECT_NEAR(two.epidemic_probability, 1.0 - extinction, 1e-15);
    double extinction_time = q13 / r13 + (1 - q13) * q23 * q12 * (1 / r13 + 1 / r23 + 1 / r12);
    EXPECT_NEAR(two.extinction_mean_time, extinction_time / extinction, 1e-14);
    double epidemic_time = (1 - q13) * (1 - q23) * (1 / r13 + 1 / r23) +
                           (1 - q13) * q23 * (1 - q12) * (1 / r13 + 1 / r23 + 1 / r12);
    EXPECT_NEAR(two.epidemic_mean_time, epidemic_time / (1.0 - extinction), 1e-14);
}

TEST(Epidemic, WithoutInfectionsEveryLineDiesInTurn)
{
    // b = 0: n0 deaths at the rates d n0, d (n0 - 1), ..., d.
    OutbreakFate fate = outbreak_fate(0.0, 2.0, 4, 10, false);
    EXPECT_NEAR(fate.extinction_probability, 1.0, 1e-15);
    EXPECT_EQ(fate.epidemic_probability, 0.0);
    double mean = 0.0, variance = 0.0;
    for (int k = 1; k <= 4; ++k) {
        mean += 1.0 / (2.0 * k);
        variance += 1.0 / (4.0 * k * k);
    }
    EXPECT_NEAR(fate.extinction_mean_time, mean, 1e-14);
    EXPECT_NEAR(fate.extinction_time_variance, variance, 1e-14);
    // Starting at either ending.
    EXPECT_EQ(outbreak_fate(1.0, 1.0, 0, 10, true).extinction_probability, 1.0);
    EXPECT_EQ(outbreak_fate(1.0, 1.0, 10, 10, true).epidemic_probability, 1.0);
}

} // namespace

namespace {

TEST(Logistic, StagesSumToTwoHarmonicNumbers)
{
    // 1 / (n (1 - n/K)) = 1/n + 1/(K - n): from 1 to K the mean wait is 2 H(K - 1) / lambda
    // times the grid's E[-ln U].
    const int K = 50;
    const double lambda = 1.5;
    double harmonic = 0.0;
    for (int n = 1; n < K; ++n)
        harmonic += 1.0 / n;
    StageSum all = logistic_reach_time(1, K, lambda, K);
    EXPECT_NEAR(all.mean, grid_exponential_mean() * 2.0 * harmonic / lambda, 1e-12);
    // One stage from K - 1: rate (K - 1) lambda / K.
    StageSum last = logistic_reach_time(K - 1, K, lambda, K);
    double R = (K - 1) * lambda / K;
    EXPECT_NEAR(last.mean, grid_exponential_mean() / R, 1e-12);
    EXPECT_NEAR(last.variance, (grid_exponential_second_moment() - std::pow(grid_exponential_mean(), 2)) / (R * R),
                1e-12);
    EXPECT_EQ(logistic_reach_time(7, 7, lambda, K).mean, 0.0);
}

TEST(Epidemic, FinalSizeLawByHandAndForALargePopulation)
{
    // n0 = 1, K = 2: a death first (q = mu / (lambda/2 + mu)) ends with one death; a birth
    // infects everybody, and both die.
    std::vector<double> small = outbreak_deaths_law(2.0, 1.0, 1, 2.0);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_DOUBLE_EQ(small[0], grid_probability(0.5));
    EXPECT_DOUBLE_EQ(small[1], 1.0 - grid_probability(0.5));
    // n0 = 1, K = 3, by hand: a death from (1, 3) ends at once; after a birth, (2, 3) dies
    // to (1, 2), which ends with a death or infects the last one; from (2, 2) and (3, 3)
    // everybody left dies.
    auto q = [](double n, double K) { return grid_probability(1.0 / ((1.0 - n / K) * 2.0 + 1.0)); };
    std::vector<double> three = outbreak_deaths_law(2.0, 1.0, 1, 3.0);
    ASSERT_EQ(three.size(), 3u);
    double q1 = q(1, 3), q2 = q(2, 3), q3 = q(1, 2);
    EXPECT_DOUBLE_EQ(three[0], q1);
    EXPECT_DOUBLE_EQ(three[1], (1 - q1) * q2 * q3);
    EXPECT_DOUBLE_EQ(three[2], (1 - q1) * (q2 * (1 - q3) + (1 - q2)));
    // A large population keeps all its mass.
    std::vector<double> law = outbreak_deaths_law(2.0, 1.0, 20, 4000.0);
    double total = 0.0;
    for (double x : law)
        total += x;
    EXPECT_NEAR(total, 1.0, 1e-9);
}

} // namespace

// The gambler's ruin of the jump chain, against its first-step equation solved here:
// h(n) = p h(n + 1) + (1 - p) h(n - 1), h(0) = 0, h(L) = 1, p = lambda / (lambda + mu).
TEST(BirthDeath, ReachProbabilityIsTheGamblersRuin)
{
    struct Case {
        double lambda, mu;
        int n0, L;
    };
    const Case cases[] = {{2, 1, 1, 5}, {1, 2, 3, 10}, {1, 1, 2, 8}, {3, 1, 5, 5}, {1, 5, 1, 400}, {5, 1, 1, 400}};
    for (const Case& c : cases) {
        // Forward from h(0) = 0, h(1) = s: h(n + 1) = (h(n) - (1 - p) h(n - 1)) / p, linear
        // in s, and h(L) = 1 fixes s.
        double p = c.lambda / (c.lambda + c.mu);
        std::vector<long double> h{0.0L, 1.0L};
        for (int n = 1; n < c.L; ++n)
            h.push_back((h[n] - (1.0L - p) * h[n - 1]) / p);
        double expected = c.n0 >= c.L ? 1.0 : static_cast<double>(h[c.n0] / h[c.L]);
        EXPECT_NEAR(birth_death_reach_probability({c.lambda, c.mu}, c.n0, c.L), expected, 1e-12)
            << c.lambda << " " << c.mu << " " << c.n0 << " " << c.L;
    }
    // By hand: births twice as likely as deaths, from 1 to 5: (1 - 1/2) / (1 - 1/32).
    EXPECT_NEAR(birth_death_reach_probability({2, 1}, 1, 5), 16.0 / 31.0, 1e-15);
}
