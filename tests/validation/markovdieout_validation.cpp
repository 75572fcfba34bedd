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
#include <memory>

#include "markov_values.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

void check_dieout(const MarkovSet& set, int S, const std::vector<std::string>& required)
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

    Validation v(set.name);
    declare_markov_parameters(v, set, required, "another markovdieout set");
    // T ends each sample at its first death at or after T, which moves the times recorded
    // after T (from one individual, growing fast, too few for a 1% move); N0 is the power
    // of every share.
    if (std::find(required.begin(), required.end(), "T") != required.end())
        v.parameter("T", set.T);
    else
        v.parameter_seen_elsewhere("T", set.T, "the subcritical and critical sets");
    declare_initial_size(v, set.N0);
    v.unseen("L", "a size limit out of reach (the bound above)");
    // The law at T for each set of values, solved once and shared by the checks: only its
    // cells 0 and 1 are read (the extinctions at the first death after T), which a table
    // of 250 sizes holds as well as one of 600.
    auto solved = std::make_shared<Memo<SizeLaw>>([=](const Values& x) {
        return branching_size_law(law_of(x), grid_rate(x.at("lambda")), static_cast<int>(x.at("N0")), x.at("T"), 250);
    });
    // G on the half-thousandth grid of the printed times, from one pass of the scheme.
    constexpr double HALF = 0.0005;
    auto G = [=](const Values& x) {
        BranchingLaw l = law_of(x);
        double rate = grid_rate(x.at("lambda"));
        const double T = x.at("T");
        const int N0 = static_cast<int>(x.at("N0"));
        SizeLaw law_at_T = (*solved)(x);
        auto F = std::make_shared<std::vector<double>>(
            branching_line_extinct_on_grid(l, rate, HALF, static_cast<int>(std::ceil(T / HALF)) + 1, 4));
        return std::function<double(double)>([=](double t) {
            if (t > T)
                return branching_recorded_extinction(l, rate, N0, T, law_at_T, t);
            double position = std::max(0.0, t / HALF);
            std::size_t below = std::min(static_cast<std::size_t>(position), F->size() - 2);
            double w = position - static_cast<double>(below);
            return std::pow((1.0 - w) * (*F)[below] + w * (*F)[below + 1], N0);
        });
    };
    double tabled = G(v.values())(set.T);
    std::printf("[check] %s: F(T)^N0 from the grid %.12f, from the scheme of 4000 steps %.12f\n", set.name, tabled,
                at_end.value);
    EXPECT_NEAR(tabled, at_end.value, 1e-9);
    auto recorded = [=](const Values& x) { return G(x)(1e9); };
    std::vector<std::string> covers = markov_keys(set);
    covers.push_back("T");
    covers.push_back("N0");
    check_recorded_times(v, "", covers, times, S, G, recorded, {0.25 * set.T, 0.5 * set.T, set.T, 1.5 * set.T});
    v.run();
}

TEST(MarkovdieoutValidation, Supercritical)
{
    check_dieout({"markovdieout m 1.8 lambda 1 T 2 N0 1", 1.0, 0.25, 0.5, 0.2, 2.0, 1}, 4000000, {"p(0)"});
}

TEST(MarkovdieoutValidation, Subcritical)
{
    check_dieout({"markovdieout m 0.95 lambda 1.5 T 3 N0 2", 1.5, 0.6, 0.3, 0.05, 3.0, 2}, 5000000,
                 {"lambda", "p(0)", "p(2)", "T"});
}

TEST(MarkovdieoutValidation, Critical)
{
    // p(3) = 0.3 against p(4) = 0.01: a move of p(3) changes m by a third of itself
    // times 1%, which tilts the critical process; from N0 = 10 over T = 6 the shares of
    // extinct samples see it.
    check_dieout({"markovdieout m 1 lambda 1 T 6 N0 10", 1.0, 0.66, 0.03, 0.3, 6.0, 10}, 6000000,
                 {"lambda", "p(0)", "p(3)", "T"});
}

} // namespace
