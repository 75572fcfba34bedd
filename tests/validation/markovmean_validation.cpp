// markovmean against the mean of the Markov branching process: the averages of
// averagex.dat at a quarter, half, three quarters and all of T against
// N0 e^((m - 1) lambda t) of the realised process, each with the standard error
// sqrt(Var n(t) / S). Cell k holds the size just after every event at or before
// k * unit, the size at that time.

#include <gtest/gtest.h>

#include <cmath>

#include "markov_laws.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

void check_mean(const MarkovSet& set, int S)
{
    std::string answers = law_answers(set);
    char rest[128];
    std::snprintf(rest, sizeof rest, "%.17g %d %d %d\n", set.T, set.N0, S, validation_seed(1));
    RunResult run = run_dialogue("markovmean", answers + rest);
    std::vector<std::vector<double>> rows = read_rows(run.folder / "averagex.dat");
    ASSERT_EQ(rows.size(), 10001u);

    BranchingLaw law = realised_law(set);
    double lambda = realised_rate(set);
    double m = branching_law_mean(law);
    double unit = set.T / 10000.0;
    for (int k : {2500, 5000, 7500, 10000}) {
        double t = k * unit;
        double sigma = std::sqrt(branching_variance(law, lambda, set.N0, t));
        char label[64];
        std::snprintf(label, sizeof label, " average at %.3f", t);
        report_check(set.name + std::string(label),
                     z_check(branching_mean(set.N0, lambda, m, t), rows[k].at(1), sigma / std::sqrt(double(S))));
    }
}

TEST(MarkovmeanValidation, Supercritical)
{
    check_mean({"markovmean m 1.75 lambda 1 T 2 N0 1", 1.0, 0.25, 0.5, 0.25, 2.0, 1}, 100000);
}

TEST(MarkovmeanValidation, Subcritical)
{
    check_mean({"markovmean m 0.9 lambda 1.5 T 2 N0 5", 1.5, 0.6, 0.3, 0.1, 2.0, 5}, 100000);
}

TEST(MarkovmeanValidation, Critical)
{
    check_mean({"markovmean m 1 lambda 1 T 3 N0 4", 1.0, 0.5, 0.5, 0.0, 3.0, 4}, 100000);
}

} // namespace
