// gainlossdieout against the linear birth-death process: the share of samples extinct
// by several times and the distribution of the extinction times it records.
//
// The process as the program realises it: a jump's waiting time is (-ln U) / (n s) on
// the uniform grid, whose mean is E[-ln U] / (n s), and a jump is a birth when U < p,
// with probability grid_probability(p). The theory is taken at the realised rates
// s' = s / E[-ln U], birth rate grid_probability(p) s' and death rate the rest.
// Samples are followed to their first jump at or after T, so extinctions at that jump
// are recorded too (birth_death_recorded_extinction). A sample that reaches the size
// limit L is abandoned; n(t) e^(-(lambda - mu) t) is a martingale, so by Doob's
// inequality that happens by T with probability at most N0 e^(max(lambda - mu, 0) T) / L,
// shown with each set and below 1e-5 for all of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "theory/birth_death.h"
#include "theory/uniform_grid.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

struct DieoutSet {
    const char* name;
    double lambda;
    double mu;
    double T;
    int N0;
    int L;
    int S;
    bool sees_T; // enough samples recorded after T to see T moved by 1%
};

BirthDeath realised(const Values& x)
{
    double s = x.at("lambda") + x.at("mu");
    double p = grid_probability(x.at("lambda") / s);
    return {p * grid_rate(s), (1.0 - p) * grid_rate(s)};
}

void check_dieout(const DieoutSet& set)
{
    char answers[256];
    std::snprintf(answers, sizeof answers, "%.17g %.17g %.17g %d %d %d %d\n", set.lambda, set.mu, set.T, set.N0,
                  set.L, set.S, validation_seed(1));
    RunResult run = run_dialogue("gainlossdieout", answers);
    std::vector<double> times = read_column(run.folder / "extinctx.dat", 0);

    double bound = set.N0 * std::exp(std::max(set.lambda - set.mu, 0.0) * set.T) / set.L;
    std::printf("[check] %s: size limit reached by T with probability at most %.2g\n", set.name, bound);
    EXPECT_LT(bound, 1e-5);
    Validation v(set.name);
    v.parameter("lambda", set.lambda);
    v.parameter("mu", set.mu);
    // T ends each sample at its first jump at or after T: it moves the times recorded after
    // T (the samples of size 1 at T whose next jump is a death), too few of them to see a 1%
    // move in the supercritical set.
    if (set.sees_T)
        v.parameter("T", set.T);
    else
        v.parameter_seen_elsewhere("T", set.T, "the subcritical and critical sets");
    declare_initial_size(v, set.N0);
    auto G = [](const Values& x) {
        BirthDeath process = realised(x);
        const int N0 = static_cast<int>(x.at("N0"));
        const double T = x.at("T");
        return std::function<double(double)>(
            [=](double t) { return birth_death_recorded_extinction(process, N0, T, t); });
    };
    auto recorded = [](const Values& x) {
        return birth_death_recorded_extinction(realised(x), static_cast<int>(x.at("N0")), x.at("T"), 1e9);
    };
    check_recorded_times(v, "", {"lambda", "mu", "T", "N0"}, times, set.S, G, recorded,
                         {0.25 * set.T, 0.5 * set.T, set.T, 1.5 * set.T});
    v.unseen("L", "a size limit out of reach (the bound above)");
    v.run();
}

TEST(GainlossdieoutValidation, Subcritical)
{
    check_dieout({"gainlossdieout lambda 1 mu 2 T 1 N0 2", 1.0, 2.0, 1.0, 2, 10000000, 4000000, true});
}

TEST(GainlossdieoutValidation, Supercritical)
{
    check_dieout({"gainlossdieout lambda 2 mu 1 T 2 N0 1", 2.0, 1.0, 2.0, 1, 10000000, 4000000, false});
}

TEST(GainlossdieoutValidation, Critical)
{
    check_dieout({"gainlossdieout lambda 1.5 mu 1.5 T 2 N0 3", 1.5, 1.5, 2.0, 3, 10000000, 4000000, true});
}

} // namespace
