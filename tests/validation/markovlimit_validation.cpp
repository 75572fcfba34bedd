// markovlimit against the law of the size at T of the Markov branching process, from
// the forward equations: distx.dat holds the size at T of the samples alive then (a
// sample whose extinction is its first event after T is alive at T with size 1), so
// its sizes follow P(n(T) = k) / (1 - P(n(T) = 0)), k >= 1, tested by chi-square over
// pooled cells (a last cell for every size above the table), and the share of each of
// the sizes 1 to 4 by a z-score; its number of lines, the samples alive at T, which the
// report's last line must give, is held against 1 - F(T)^N0.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "markov_values.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

constexpr int LARGEST = 600;

void check_limit(const MarkovSet& set, int S, const std::vector<std::string>& required)
{
    std::string answers = law_answers(set);
    char rest[128];
    std::snprintf(rest, sizeof rest, "%.17g %d %d %d\n", set.T, set.N0, S, validation_seed(1));
    RunResult run = run_dialogue("markovlimit", answers + rest);
    std::vector<double> sizes = read_column(run.folder / "distx.dat", 0);
    long alive = static_cast<long>(sizes.size());
    std::string report = read_file(run.folder / "datax.dat");
    std::string last = " Samples not extinct = " + std::to_string(alive) + "\n";
    EXPECT_EQ(report.substr(report.size() - std::min(report.size(), last.size())), last);

    BranchingLaw law = realised_law(set);
    double lambda = realised_rate(set);
    SizeLaw at_T = branching_size_law(law, lambda, set.N0, set.T, LARGEST);
    Solved extinct = branching_extinct_by(law, lambda, set.N0, set.T);
    std::printf("[check] %s: forward equations lose %.1e and change by %.1e when the step halves; "
                "F(T)^N0 = %.9f against P(n(T) = 0) = %.9f\n",
                set.name, at_T.truncated_mass, at_T.halving_change, extinct.value, at_T.probability[0]);
    EXPECT_LT(at_T.truncated_mass, 1e-9);
    EXPECT_LT(std::fabs(extinct.value - at_T.probability[0]), 1e-9);

    Validation v(set.name);
    declare_markov_parameters(v, set, required, "another markovlimit set");
    v.parameter("T", set.T);
    declare_initial_size(v, set.N0);
    const double p3 = set.p3;
    auto solved = std::make_shared<Memo<SizeLaw>>([=](const Values& x) {
        return branching_size_law(law_of(x, p3), rate_of(x), static_cast<int>(x.at("N0")), x.at("T"), LARGEST);
    });
    std::vector<std::string> covers = markov_keys(set);
    covers.push_back("T");
    covers.push_back("N0");
    v.check("samples alive at T", covers,
            [=](const Values& x) { return share_band_check(alive, S, 1.0 - (*solved)(x).probability[0]); });

    auto observed = std::make_shared<std::vector<double>>(LARGEST + 1, 0.0);
    for (double n : sizes)
        (*observed)[std::min(static_cast<int>(n), LARGEST)] += 1.0;
    for (int k = 1; k <= 4; ++k)
        v.check("share of size " + std::to_string(k) + " among those alive", covers, [=](const Values& x) {
            const SizeLaw& l = (*solved)(x);
            return share_band_check(static_cast<long>((*observed)[k]), alive, l.probability[k] / (1.0 - l.probability[0]));
        });
    v.check("sizes at T (chi-square)", covers, [=](const Values& x) {
        const SizeLaw& l = (*solved)(x);
        std::vector<double> expected(LARGEST + 1, 0.0);
        double survival = 1.0 - l.probability[0];
        for (int k = 1; k < LARGEST; ++k)
            expected[k] = alive * l.probability[k] / survival;
        expected[LARGEST] = alive * (l.probability[LARGEST] + l.truncated_mass) / survival;
        // Size 0 never appears in distx.dat and carries no expected count.
        std::vector<double> o(observed->begin() + 1, observed->end());
        expected.erase(expected.begin());
        return chi_square_check(o, expected);
    });
    v.run();
}

TEST(MarkovlimitValidation, Supercritical)
{
    check_limit({"markovlimit m 1.8 lambda 1 T 2 N0 1", 1.0, 0.25, 0.5, 0.2, 2.0, 1}, 4000000,
                {"lambda", "p(0)", "p(2)"});
}

TEST(MarkovlimitValidation, Subcritical)
{
    check_limit({"markovlimit m 0.95 lambda 1.5 T 2 N0 3", 1.5, 0.6, 0.3, 0.05, 2.0, 3}, 4000000,
                {"lambda", "p(0)", "p(2)"});
}

TEST(MarkovlimitValidation, Critical)
{
    check_limit({"markovlimit m 1 lambda 1 T 3 N0 2", 1.0, 0.56, 0.36, 0.04, 3.0, 2}, 4000000,
                {"lambda", "p(0)", "p(2)"});
}

TEST(MarkovlimitValidation, MostlyOneDeath)
{
    // Over T = 0.5 from one individual a sample has mostly died once or not at all, so
    // the sizes at T show the offspring law itself, p(3) = 0.45 against p(4) = 0.05.
    check_limit({"markovlimit m 1.75 lambda 1 T 0.5 N0 1", 1.0, 0.4, 0.1, 0.45, 0.5, 1}, 4000000,
                {"lambda", "p(0)", "p(3)"});
}

} // namespace
