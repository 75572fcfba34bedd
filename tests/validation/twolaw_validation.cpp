// twolawmean against the theory of its two-law branching process. With equal laws the
// process is Markov branching: averagex.dat at several grid times is held against the
// mean N0 e^{(m - 1) lambda' t}, with the standard error sqrt(Var N(t) / S) from the
// model's variance. With unequal laws, distx.dat is held against the law from the
// forward equations with the switch at K, by chi-square over pooled cells; distx.dat
// records 0 for a sample whose single individual at T dies childless at its next death,
// and the law does the same. Laws and rates are those realised on the uniform grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "theory/twolaw.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

struct TwoLawSet {
    const char* name;
    TwoLawProcess process;
    double T;
};

// K, lambda, p(0) p(2) p(3), q(0) q(2) q(3), T, N0, S, seed.
std::string answers(const TwoLawSet& set, int S, std::int32_t seed)
{
    const TwoLawProcess& x = set.process;
    char line[256];
    std::snprintf(line, sizeof line, "%d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %d %d\n", x.K, x.lambda,
                  x.p.p[0], x.p.p[2], x.p.p[3], x.q.p[0], x.q.p[2], x.q.p[3], set.T, x.initial_size, S, seed);
    return line;
}

BranchingLaw entered(double p0, double p2, double p3)
{
    return {{p0, 0.0, p2, p3, ((1.0 - p0) - p2) - p3}};
}

void check_equal_law_averages(const TwoLawSet& set, int S)
{
    RunResult run = run_dialogue("twolawmean", answers(set, S, validation_seed(1)));
    std::vector<std::vector<double>> rows = read_rows(run.folder / "averagex.dat");
    ASSERT_EQ(rows.size(), 10001u);
    // The grid time of cell k is k * (T / 10000), taken from the line number.
    const double unit = set.T / 10000.0;
    for (int cell : {2500, 5000, 7500, 10000}) {
        double t = cell * unit;
        double expected = twolaw_equal_mean(set.process, t);
        double error = std::sqrt(twolaw_equal_variance(set.process, t) / S);
        char name[160];
        std::snprintf(name, sizeof name, "%s average at t = %.3f", set.name, t);
        report_check(name, z_check(expected, rows[cell][1], error));
    }
}

TEST(TwolawValidation, EqualLawsSupercritical)
{
    BranchingLaw law = entered(0.3, 0.4, 0.2);
    check_equal_law_averages({"twolawmean equal laws m 1.8 lambda 1 N0 5", {50, 1.0, law, law, 5}, 3.0}, 50000);
}

TEST(TwolawValidation, EqualLawsCritical)
{
    BranchingLaw law = entered(0.5, 0.5, 0.0);
    check_equal_law_averages({"twolawmean equal laws m 1 lambda 2 N0 10", {50, 2.0, law, law, 10}, 2.0}, 50000);
}

TEST(TwolawValidation, EqualLawsSubcritical)
{
    BranchingLaw law = entered(0.6, 0.3, 0.1);
    check_equal_law_averages({"twolawmean equal laws m 0.9 lambda 1.5 N0 20", {50, 1.5, law, law, 20}, 4.0}, 50000);
}

void check_recorded_sizes(const TwoLawSet& set, int S, int largest)
{
    RunResult run = run_dialogue("twolawmean", answers(set, S, validation_seed(1)));
    std::vector<double> sizes = read_column(run.folder / "distx.dat", 0);
    ASSERT_EQ(static_cast<int>(sizes.size()), S);

    const int steps = 4000;
    SizeLaw law = twolaw_recorded_law(set.process, set.T, largest, steps);
    double halving = law.halving_change;
    std::printf("[check] %s: forward equations on 0..%d lose %.1e and change by %.1e when the step halves\n",
                set.name, largest, law.truncated_mass, halving);
    EXPECT_LT(law.truncated_mass, 1e-9);
    EXPECT_LT(halving, 1e-9);

    // A last cell takes every size above the table, with the truncated mass.
    std::vector<double> observed(largest + 1, 0.0), expected(largest + 1, 0.0);
    for (double n : sizes)
        observed[std::min(static_cast<int>(n), largest)] += 1.0;
    for (int n = 0; n <= largest; ++n)
        expected[n] = S * law.probability[n];
    expected[largest] += S * law.truncated_mass;
    char name[160];
    std::snprintf(name, sizeof name, "%s distx.dat (chi-square)", set.name);
    report_check(name, chi_square_check(observed, expected));
    std::snprintf(name, sizeof name, "%s distx.dat share of 0", set.name);
    report_check(name, share_check(std::count(sizes.begin(), sizes.end(), 0.0), S, law.probability[0]));
}

TEST(TwolawValidation, SwitchHoldsThePopulationNearK)
{
    // m = 2 below K = 20, m = 0.9 from 20 on: the population is held around K.
    check_recorded_sizes({"twolawmean K 20 m 2 / 0.9 lambda 1 T 5 N0 5",
                          {20, 1.0, entered(0.2, 0.5, 0.2), entered(0.6, 0.3, 0.1), 5}, 5.0},
                         100000, 200);
}

TEST(TwolawValidation, SwitchBelowTheInitialSize)
{
    // N0 = 10 starts under q (critical, with many childless deaths); below K = 8 the
    // supercritical p pushes the population back up, so few samples die out.
    check_recorded_sizes({"twolawmean K 8 m 1.8 / 1 lambda 1 T 3 N0 10",
                          {8, 1.0, entered(0.3, 0.4, 0.2), entered(0.5, 0.5, 0.0), 10}, 3.0},
                         100000, 400);
}

TEST(TwolawValidation, SmallCapacityEndsManySamplesAtOne)
{
    // m = 1.8 below K = 3, m = 0.7 from 3 on: many samples hold one individual at T, and
    // those whose next death is childless (p(0) = 0.3) are recorded as 0.
    check_recorded_sizes({"twolawmean K 3 m 1.8 / 0.7 lambda 1 T 2 N0 2",
                          {3, 1.0, entered(0.3, 0.4, 0.2), entered(0.7, 0.2, 0.1), 2}, 2.0},
                         100000, 100);
}

} // namespace
