// twolawmean against the theory of its two-law branching process. With equal laws the
// process is Markov branching: averagex.dat at several grid times is held against the
// mean N0 e^{(m - 1) lambda' t}, with the standard error sqrt(Var N(t) / S) from the
// model's variance. With unequal laws, distx.dat is held against the law from the
// forward equations with the switch at K, by chi-square over pooled cells; distx.dat
// records 0 for a sample whose single individual at T dies childless at its next death,
// and the law does the same. Laws and rates are those realised on the uniform grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>
#include <memory>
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

// The law of `letter` (p or q) at the values, an entry at 0 kept at 0.
BranchingLaw entered_law_of(const Values& x, const std::string& letter)
{
    auto at = [&](int k) {
        auto found = x.find(letter + "(" + std::to_string(k) + ")");
        return found == x.end() ? 0.0 : found->second;
    };
    return entered(at(0), at(2), at(3));
}

// The process at the values: K, lambda, p(0), p(2), p(3), q(0), q(2), q(3) (with equal
// laws the q keys are absent and q is p).
TwoLawProcess process_at(const Values& x, const TwoLawProcess& entered)
{
    TwoLawProcess y = entered;
    y.lambda = x.at("lambda");
    if (x.count("K"))
        y.K = static_cast<std::int32_t>(x.at("K"));
    if (x.count("N0"))
        y.initial_size = static_cast<std::int32_t>(x.at("N0"));
    y.p = entered_law_of(x, "p");
    y.q = x.count("q(0)") ? entered_law_of(x, "q") : y.p;
    return y;
}

void declare(Validation& v, const TwoLawSet& set, bool equal, const std::vector<std::string>& required)
{
    const TwoLawProcess& x = set.process;
    if (std::find(required.begin(), required.end(), "lambda") != required.end())
        v.parameter("lambda", x.lambda);
    else
        v.parameter_seen_elsewhere("lambda", x.lambda, "another twolawmean set");
    for (const char* letter : equal ? std::vector<const char*>{"p"} : std::vector<const char*>{"p", "q"}) {
        const BranchingLaw& law = letter[0] == 'p' ? x.p : x.q;
        for (int k : {0, 2, 3})
            if (law.p[k] > 0.0) {
                std::string key = std::string(letter) + "(" + std::to_string(k) + ")";
                if (std::find(required.begin(), required.end(), key) != required.end())
                    v.parameter(key, law.p[k]);
                else
                    v.parameter_seen_elsewhere(key, law.p[k], "another twolawmean set");
            }
    }
    if (!equal)
        v.parameter("K", x.K, true);
    // The grid's cells stand at k T / 10000 and distx.dat holds the sizes at T, so T moves
    // every check (little where the population is held near K or a critical law's mean
    // stays N0: those sets leave T to the others).
    if (std::find(required.begin(), required.end(), "T") != required.end())
        v.parameter("T", set.T);
    else
        v.parameter_seen_elsewhere("T", set.T, "the sets whose mean moves in time");
    declare_initial_size(v, x.initial_size);
}

std::vector<std::string> keys_of(const Validation& v)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : v.values())
        keys.push_back(key);
    return keys;
}

void check_equal_law_averages(const TwoLawSet& set, int S, const std::vector<std::string>& required)
{
    RunResult run = run_dialogue("twolawmean", answers(set, S, validation_seed(1)));
    std::vector<std::vector<double>> rows = read_rows(run.folder / "averagex.dat");
    ASSERT_EQ(rows.size(), 10001u);
    Validation v(set.name);
    declare(v, set, true, required);
    v.unseen("K", "with equal laws the switch at K changes nothing");
    // The grid time of cell k is k * (T / 10000), taken from the line number.
    const TwoLawProcess entered = set.process;
    for (int cell : {2500, 5000, 7500, 10000}) {
        double observed = rows[cell][1];
        char name[160];
        std::snprintf(name, sizeof name, "average at t = %.3f", cell * (set.T / 10000.0));
        v.check(name, keys_of(v), [=](const Values& x) {
            double t = cell * (x.at("T") / 10000.0);
            TwoLawProcess y = process_at(x, entered);
            return mean_band_check(observed, twolaw_equal_mean(y, t), twolaw_equal_variance(y, t), S);
        });
    }
    v.run();
}

TEST(TwolawValidation, EqualLawsSupercritical)
{
    BranchingLaw law = entered(0.3, 0.4, 0.2);
    check_equal_law_averages({"twolawmean equal laws m 1.8 lambda 1 N0 5", {50, 1.0, law, law, 5}, 3.0}, 2000000,
                             {"lambda", "p(0)", "p(2)", "p(3)", "T"});
}

TEST(TwolawValidation, EqualLawsCritical)
{
    BranchingLaw law = entered(0.5, 0.5, 0.0);
    check_equal_law_averages({"twolawmean equal laws m 1 lambda 2 N0 10", {50, 2.0, law, law, 10}, 2.0}, 2000000, {"p(0)"});
}

TEST(TwolawValidation, EqualLawsSubcritical)
{
    BranchingLaw law = entered(0.6, 0.3, 0.1);
    check_equal_law_averages({"twolawmean equal laws m 0.9 lambda 1.5 N0 20", {50, 1.5, law, law, 20}, 4.0}, 2000000, {"p(0)", "p(2)", "T"});
}

// distx.dat against the recorded law at T, averagex.dat at the quarters of T against the
// mean from the forward equations, and caveragex.dat at three grid times against
// the mean size over the samples alive then, E[N(t) | N(t) > 0], from the law at t, with
// the standard error of a mean over the S P(N(t) > 0) samples alive.
void check_recorded_sizes(const TwoLawSet& set, int S, int largest, const std::vector<std::string>& required)
{
    RunResult run = run_dialogue("twolawmean", answers(set, S, validation_seed(1)));
    std::vector<double> sizes = read_column(run.folder / "distx.dat", 0);
    ASSERT_EQ(static_cast<int>(sizes.size()), S);
    std::vector<std::vector<double>> conditional = read_rows(run.folder / "caveragex.dat");

    const int steps = 4000;
    SizeLaw law = twolaw_recorded_law(set.process, set.T, largest, steps);
    double halving = law.halving_change;
    std::printf("[check] %s: forward equations on 0..%d lose %.1e and change by %.1e when the step halves\n",
                set.name, largest, law.truncated_mass, halving);
    EXPECT_LT(law.truncated_mass, 1e-9);
    EXPECT_LT(halving, 1e-9);

    Validation v(set.name);
    declare(v, set, false, required);
    std::vector<std::string> all = keys_of(v);
    const TwoLawProcess entered_process = set.process;
    const double T = set.T;
    auto recorded = std::make_shared<Memo<SizeLaw>>([=](const Values& x) {
        return twolaw_recorded_law(process_at(x, entered_process), x.at("T"), largest, steps);
    });
    auto observed = std::make_shared<std::vector<double>>(largest + 1, 0.0);
    for (double n : sizes)
        (*observed)[std::min(static_cast<int>(n), largest)] += 1.0;
    v.check("distx.dat (chi-square)", all, [=](const Values& x) {
        const SizeLaw& l = (*recorded)(x);
        // A last cell takes every size above the table, with the truncated mass.
        std::vector<double> expected(largest + 1, 0.0);
        for (int n = 0; n <= largest; ++n)
            expected[n] = S * l.probability[n];
        expected[largest] += S * l.truncated_mass;
        return chi_square_check(*observed, expected);
    });
    long zeros = std::count(sizes.begin(), sizes.end(), 0.0);
    v.check("distx.dat share of 0", all, [=](const Values& x) { return share_band_check(zeros, S, (*recorded)(x).probability[0]); });
    double mean_size = 0.0;
    for (double n : sizes)
        mean_size += n / S;
    v.check("distx.dat mean", all, [=](const Values& x) {
        const SizeLaw& l = (*recorded)(x);
        double mean = 0.0, square = 0.0;
        for (int n = 0; n <= largest; ++n) {
            mean += n * l.probability[n];
            square += static_cast<double>(n) * n * l.probability[n];
        }
        return z_check(mean, mean_size, std::sqrt((square - mean * mean) / S));
    });

    // averagex.dat at the four quarters of T against the mean and variance of N(t) from
    // the forward equations (twolaw_moments, one integration for all four times).
    std::vector<std::vector<double>> averages = read_rows(run.folder / "averagex.dat");
    ASSERT_EQ(averages.size(), 10001u) << set.name << ": averagex.dat has its first line and 10000 cells";
    auto moments = std::make_shared<Memo<TwoLawMoments>>([=](const Values& x) {
        return twolaw_moments(process_at(x, entered_process), x.at("T"), largest, steps, 4);
    });
    const TwoLawMoments& clean_moments = (*moments)(v.values());
    std::printf("[check] %s: the forward equations' moments lose at most %.1e of the mass by T\n", set.name,
                clean_moments.truncated.back());
    EXPECT_LT(clean_moments.truncated.back(), 1e-9);
    for (int quarter = 1; quarter <= 4; ++quarter) {
        double observed = averages[2500 * quarter].at(1);
        char name[96];
        std::snprintf(name, sizeof name, "averagex.dat at t = %.3f", clean_moments.time[quarter]);
        v.check(name, all, [=](const Values& x) {
            const TwoLawMoments& m = (*moments)(x);
            return mean_band_check(observed, m.mean[quarter], m.variance[quarter], S);
        });
    }

    const double unit = T / 10000.0;
    // caveragex.dat holds its first line and a cell for every grid time while a sample is
    // alive; the sets keep samples alive to T, so every cell checked is there.
    ASSERT_GT(conditional.size(), 7500u) << set.name << ": caveragex.dat ends before 3T/4";
    for (int cell : {2500, 5000, 7500}) {
        double t = cell * unit;
        double value = conditional[cell].at(1);
        auto at_t = std::make_shared<Memo<SizeLaw>>([=](const Values& x) {
            return twolaw_size_law(process_at(x, entered_process), cell * (x.at("T") / 10000.0), largest, steps);
        });
        char name[96];
        std::snprintf(name, sizeof name, "caveragex.dat at t = %.3f", t);
        v.check(name, all, [=](const Values& x) {
            const SizeLaw& l = (*at_t)(x);
            double alive = 1.0 - l.probability[0], mean = 0.0, square = 0.0;
            for (int n = 1; n <= largest; ++n) {
                mean += n * l.probability[n] / alive;
                square += static_cast<double>(n) * n * l.probability[n] / alive;
            }
            return mean_band_check(value, mean, square - mean * mean, S * alive);
        });
    }
    v.run();
}

TEST(TwolawValidation, SwitchHoldsThePopulationNearK)
{
    // m = 2 below K = 20, m = 0.9 from 20 on: the population is held around K.
    check_recorded_sizes({"twolawmean K 20 m 2 / 0.9 lambda 1 T 5 N0 5",
                          {20, 1.0, entered(0.2, 0.5, 0.2), entered(0.6, 0.3, 0.1), 5}, 5.0},
                         2000000, 200, {"lambda", "p(0)", "p(2)", "q(0)", "q(2)", "T"});
}

TEST(TwolawValidation, SwitchBelowTheInitialSize)
{
    // N0 = 10 starts under q (critical, with many childless deaths); below K = 8 the
    // supercritical p pushes the population back up, so few samples die out.
    check_recorded_sizes({"twolawmean K 8 m 1.8 / 1 lambda 1 T 3 N0 10",
                          {8, 1.0, entered(0.3, 0.4, 0.2), entered(0.5, 0.5, 0.0), 10}, 3.0},
                         2000000, 400, {"q(0)"});
}

TEST(TwolawValidation, AboveKTheLawWithManyThreesGrows)
{
    // q(3) = 0.38 against q(4) = 0.02 (and no q(2)) from K = 10 on: m = 1.22 above K, so
    // the sizes at T, far above K, show a move of q(3) into q(4).
    check_recorded_sizes({"twolawmean K 10 m 1.8 / 1.22 lambda 1 T 4 N0 5",
                          {10, 1.0, entered(0.2, 0.5, 0.2), entered(0.6, 0.0, 0.38), 5}, 4.0},
                         2000000, 600, {"q(0)", "q(3)", "K", "T"});
}

TEST(TwolawValidation, SmallCapacityEndsManySamplesAtOne)
{
    // m = 1.8 below K = 3, m = 0.7 from 3 on: many samples hold one individual at T, and
    // those whose next death is childless (p(0) = 0.3) are recorded as 0.
    check_recorded_sizes({"twolawmean K 3 m 1.8 / 0.7 lambda 1 T 2 N0 2",
                          {3, 1.0, entered(0.3, 0.4, 0.2), entered(0.7, 0.2, 0.1), 2}, 2.0},
                         2000000, 100, {"p(0)", "q(0)"});
}

} // namespace
