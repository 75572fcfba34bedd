// markovlimit against the law of the size at T of the Markov branching process, from
// the forward equations: distx.dat holds the size at T of the samples alive then (a
// sample whose extinction is its first event after T is alive at T with size 1), so
// its sizes follow P(n(T) = k) / (1 - P(n(T) = 0)), k >= 1, tested by chi-square over
// pooled cells (a last cell for every size above the table); its number of lines, the
// samples alive at T, is held against 1 - F(T)^N0.

#include <gtest/gtest.h>

#include <cmath>

#include "markov_laws.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

void check_limit(const MarkovSet& set, int S)
{
    std::string answers = law_answers(set);
    char rest[128];
    std::snprintf(rest, sizeof rest, "%.17g %d %d %d\n", set.T, set.N0, S, validation_seed(1));
    RunResult run = run_dialogue("markovlimit", answers + rest);
    std::vector<double> sizes = read_column(run.folder / "distx.dat", 0);

    BranchingLaw law = realised_law(set);
    double lambda = realised_rate(set);
    const int largest = 600;
    SizeLaw at_T = branching_size_law(law, lambda, set.N0, set.T, largest);
    Solved extinct = branching_extinct_by(law, lambda, set.N0, set.T);
    std::printf("[check] %s: forward equations lose %.1e and change by %.1e when the step halves; "
                "F(T)^N0 = %.9f against P(n(T) = 0) = %.9f\n",
                set.name, at_T.truncated_mass, at_T.halving_change, extinct.value, at_T.probability[0]);
    EXPECT_LT(at_T.truncated_mass, 1e-9);
    EXPECT_LT(std::fabs(extinct.value - at_T.probability[0]), 1e-9);

    long alive = static_cast<long>(sizes.size());
    report_check(set.name + std::string(" samples alive at T"), share_check(alive, S, 1.0 - extinct.value));

    std::vector<double> observed(largest + 1, 0.0);
    for (double n : sizes)
        observed[std::min(static_cast<int>(n), largest)] += 1.0;
    std::vector<double> expected(largest + 1, 0.0);
    double survival = 1.0 - at_T.probability[0];
    for (int k = 1; k < largest; ++k)
        expected[k] = alive * at_T.probability[k] / survival;
    expected[largest] = alive * (at_T.probability[largest] + at_T.truncated_mass) / survival;
    // Size 0 never appears in distx.dat and carries no expected count.
    observed.erase(observed.begin());
    expected.erase(expected.begin());
    report_check(set.name + std::string(" sizes at T (chi-square)"), chi_square_check(observed, expected));
}

TEST(MarkovlimitValidation, Supercritical)
{
    check_limit({"markovlimit m 1.75 lambda 1 T 2 N0 1", 1.0, 0.25, 0.5, 0.25, 2.0, 1}, 1000000);
}

TEST(MarkovlimitValidation, Subcritical)
{
    check_limit({"markovlimit m 0.9 lambda 1.5 T 2 N0 3", 1.5, 0.6, 0.3, 0.1, 2.0, 3}, 1000000);
}

TEST(MarkovlimitValidation, Critical)
{
    check_limit({"markovlimit m 1 lambda 1 T 3 N0 2", 1.0, 0.5, 0.5, 0.0, 3.0, 2}, 1000000);
}

} // namespace
