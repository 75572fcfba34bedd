// markovdieout against the extinction probability of the Markov branching process:
// the share of samples extinct by several times against F(t)^N0, where
// dF/dt = lambda (f(F) - F), F(0) = 0, and the distribution of the recorded extinction
// times (Kolmogorov-Smirnov). Samples are followed to their first event at or after T,
// so a sample of size 1 at T whose next death leaves no offspring is recorded too
// (branching_recorded_extinction). The size limit is MARKOV_SIZE_LIMIT, with its bound
// shown for each law.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "markov_laws.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

void check_dieout(const MarkovSet& set, int S)
{
    std::string answers = law_answers(set);
    char rest[128];
    std::snprintf(rest, sizeof rest, "%.17g %d %d %d %d\n", set.T, set.N0, MARKOV_SIZE_LIMIT, S, validation_seed(1));
    RunResult run = run_dialogue("markovdieout", answers + rest);
    std::vector<double> times = read_column(run.folder / "extinctx.dat", 0);

    BranchingLaw law = realised_law(set);
    double lambda = realised_rate(set);
    double a = (branching_law_mean(law) - 1.0) * lambda;
    double bound = set.N0 * std::exp(std::max(a, 0.0) * set.T) / MARKOV_SIZE_LIMIT;
    SizeLaw at_T = branching_size_law(law, lambda, set.N0, set.T, 600);
    Solved at_end = branching_extinct_by(law, lambda, set.N0, set.T);
    std::printf("[check] %s: size limit reached by T with probability at most %.2g; F(T)^N0 %.9f changes by %.1e "
                "when the step halves; forward equations lose %.1e\n",
                set.name, bound, at_end.value, at_end.halving_change, at_T.truncated_mass);
    EXPECT_LT(bound, 1e-5);
    EXPECT_LT(at_end.halving_change, 1e-9);
    EXPECT_LT(at_T.truncated_mass, 1e-9);
    auto G = [&](double t) { return branching_recorded_extinction(law, lambda, set.N0, set.T, at_T, t); };
    double recorded = G(1e9);
    check_recorded_times(set.name, times, S, G, recorded, {0.25 * set.T, 0.5 * set.T, set.T, 1.5 * set.T});
}

TEST(MarkovdieoutValidation, Supercritical)
{
    check_dieout({"markovdieout m 1.75 lambda 1 T 2 N0 1", 1.0, 0.25, 0.5, 0.25, 2.0, 1}, 1000000);
}

TEST(MarkovdieoutValidation, Subcritical)
{
    check_dieout({"markovdieout m 0.9 lambda 1.5 T 3 N0 2", 1.5, 0.6, 0.3, 0.1, 3.0, 2}, 1000000);
}

TEST(MarkovdieoutValidation, Critical)
{
    check_dieout({"markovdieout m 1 lambda 2 T 2 N0 2", 2.0, 0.5, 0.5, 0.0, 2.0, 2}, 1000000);
}

} // namespace
