// markovmean against the Markov branching process: the averages of averagex.dat at a
// quarter, half, three quarters and all of T against N0 e^((m - 1) lambda t) of the
// realised process, each with the standard error sqrt(Var n(t) / S) (cell k holds the
// size just after every event at or before k * unit, the size at that time); and the
// console's item per sample, the size held before its last event: n(T) for a sample
// alive at T, and 1 for one that died out (from 1, at a death without offspring), so the
// items of 1 to 4 have the shares P(n(T) = 0) + P(n(T) = 1), P(n(T) = 2), ... (z-scores).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "markov_values.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

void check_mean(const MarkovSet& set, int S, const std::vector<std::string>& required)
{
    std::string answers = law_answers(set);
    char rest[128];
    std::snprintf(rest, sizeof rest, "%.17g %d %d %d\n", set.T, set.N0, S, validation_seed(1));
    RunResult run = run_dialogue("markovmean", answers + rest);
    std::vector<std::vector<double>> rows = read_rows(run.folder / "averagex.dat");
    ASSERT_EQ(rows.size(), 10001u);
    std::vector<long> items = console_items(run.console);
    ASSERT_EQ(static_cast<long>(items.size()), S);

    Validation v(set.name);
    declare_markov_parameters(v, set, required, "another markovmean set");
    // The grid's cells stand at k T / 10000: T moves the times they are held at (save for a
    // critical law, whose mean stays N0).
    if (std::find(required.begin(), required.end(), "T") != required.end())
        v.parameter("T", set.T);
    else
        v.parameter_seen_elsewhere("T", set.T, "the sets whose mean moves in time");
    declare_initial_size(v, set.N0);
    std::vector<std::string> covers = markov_keys(set);
    covers.push_back("T");
    covers.push_back("N0");
    const double p3 = set.p3;
    for (int k : {2500, 5000, 7500, 10000}) {
        double observed = rows[k].at(1);
        char label[64];
        std::snprintf(label, sizeof label, "average at %.3f", k * (set.T / 10000.0));
        v.check(label, covers, [=](const Values& x) {
            BranchingLaw law = law_of(x, p3);
            double lambda = rate_of(x);
            double t = k * (x.at("T") / 10000.0);
            int N0 = static_cast<int>(x.at("N0"));
            return mean_band_check(observed, branching_mean(N0, lambda, branching_law_mean(law), t),
                                   branching_variance(law, lambda, N0, t), S);
        });
    }
    auto solved = std::make_shared<Memo<SizeLaw>>([=](const Values& x) {
        return branching_size_law(law_of(x, p3), rate_of(x), static_cast<int>(x.at("N0")), x.at("T"), 400);
    });
    for (int size = 1; size <= 4; ++size) {
        long count = 0;
        for (long item : items)
            count += item == size;
        v.check("console items of " + std::to_string(size), covers, [=](const Values& x) {
            const SizeLaw& l = (*solved)(x);
            return share_band_check(count, S, l.probability[size] + (size == 1 ? l.probability[0] : 0.0));
        });
    }
    v.run();
}

TEST(MarkovmeanValidation, Supercritical)
{
    check_mean({"markovmean m 1.8 lambda 1 T 1 N0 1", 1.0, 0.25, 0.5, 0.2, 1.0, 1}, 4000000, {"lambda", "p(0)", "p(2)", "T"});
}

TEST(MarkovmeanValidation, Subcritical)
{
    check_mean({"markovmean m 0.95 lambda 1.5 T 2 N0 5", 1.5, 0.6, 0.3, 0.05, 2.0, 5}, 2000000, {"p(0)", "p(2)", "T"});
}

TEST(MarkovmeanValidation, Critical)
{
    check_mean({"markovmean m 1 lambda 1 T 3 N0 4", 1.0, 0.56, 0.36, 0.04, 3.0, 4}, 2000000, {"p(0)", "p(2)"});
}

TEST(MarkovmeanValidation, MostlyOneDeath)
{
    // Over T = 0.5 from one individual the console items show the offspring law itself,
    // p(3) = 0.45 against p(4) = 0.05.
    check_mean({"markovmean m 1.75 lambda 1 T 0.5 N0 1", 1.0, 0.4, 0.1, 0.45, 0.5, 1}, 10000000,
               {"lambda", "p(0)", "p(3)", "T"});
}

} // namespace
