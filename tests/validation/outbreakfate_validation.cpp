// outbreakfate against the exact solution of its jump chain: the probabilities of
// ending in extinction and in an epidemic (the counts of lines of its two files), and
// the mean ending time of each, with the standard error from the chain's variance of
// that ending time. The chain is solved with the programs' uniform grid: a death when
// U < q, and the grid's moments of -ln U for the waiting times (outbreak_fate). The
// times are printed with three decimals; rounding to the nearest thousandth leaves the
// mean unbiased to well below its standard error.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "theory/epidemic.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

struct OutbreakSet {
    const char* name;
    double b;
    double d;
    int n0;
    int N;
    int S;
};

void check_outbreak(const OutbreakSet& set)
{
    char answers[256];
    std::snprintf(answers, sizeof answers, "%.17g %.17g %d %d %d %d\n", set.b, set.d, set.n0, set.N, set.S,
                  validation_seed(1));
    RunResult run = run_dialogue("outbreakfate", answers);
    std::vector<double> extinctions = read_column(run.folder / "extinctx.dat", 0);
    std::vector<double> epidemics = read_column(run.folder / "epidemicx.dat", 0);
    ASSERT_EQ(static_cast<long>(extinctions.size() + epidemics.size()), set.S);

    OutbreakFate fate = outbreak_fate(set.b, set.d, set.n0, set.N, true);
    std::string name = set.name;
    report_check(name + " extinction probability",
                 share_check(static_cast<long>(extinctions.size()), set.S, fate.extinction_probability));
    report_check(name + " epidemic probability",
                 share_check(static_cast<long>(epidemics.size()), set.S, fate.epidemic_probability));
    report_check(name + " mean extinction time",
                 mean_check(extinctions, fate.extinction_mean_time, std::sqrt(fate.extinction_time_variance)));
    report_check(name + " mean epidemic time",
                 mean_check(epidemics, fate.epidemic_mean_time, std::sqrt(fate.epidemic_time_variance)));
}

TEST(OutbreakfateValidation, EpidemicsLikely)
{
    check_outbreak({"outbreakfate b 3 d 1 n0 2 N 30", 3.0, 1.0, 2, 30, 1000000});
}

TEST(OutbreakfateValidation, EvenOdds)
{
    check_outbreak({"outbreakfate b 2 d 1 n0 1 N 10", 2.0, 1.0, 1, 10, 1000000});
}

TEST(OutbreakfateValidation, ExtinctionLikely)
{
    check_outbreak({"outbreakfate b 1 d 1.2 n0 3 N 20", 1.0, 1.2, 3, 20, 1000000});
}

} // namespace
