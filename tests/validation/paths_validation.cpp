// The path programs run over many seeds, held against their models in two ways.
// - The whole path (jumps.h): every jump of many long paths, the count of each kind of
//   jump against its integrated rate, which sees each rate and each offspring
//   probability to a fraction of a percent; and the shape of every path exactly (its
//   first line N0, its two lines per jump, its stop at T or at its end).
// - The value each path holds at T, over 1000 short paths: against the law (chi-square
//   over pooled cells) and the mean (z-score) of the model as the programs realise it:
//   the waiting times on the uniform grid (grid_rate), the kind of a jump decided by
//   U < p on it (grid_probability, grid_branching_law).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "jumps.h"
#include "markov_values.h"
#include "theory/birth_death.h"
#include "theory/uniform_grid.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

// Each short path costs a run of its own; this many seeds keep the suite within its time.
constexpr int PATH_SEEDS = 1000;

std::string number(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// The staircases of `paths` runs of `program` on `answers` (the dialogue up to the
// seed), added up; each run's folder goes as soon as its path is read.
template <class Rule>
JumpTotals staircases(const std::string& program, const std::string& answers, int N0, int paths, Rule next)
{
    JumpTotals totals;
    for (int i = 1; i <= paths; ++i) {
        RunResult run = run_dialogue(program, answers + " " + std::to_string(validation_seed(i)) + "\n");
        add_staircase(totals, read_pairs(run.folder / "samplex.dat"), N0, next);
        std::filesystem::remove_all(run.folder.parent_path());
    }
    std::printf("[check] %s: %ld paths, %ld jumps\n", program.c_str(), totals.paths, totals.jumps);
    return totals;
}

long count_of(const JumpTotals& totals, int change)
{
    auto at = totals.by_change.find(change);
    return at == totals.by_change.end() ? 0 : at->second;
}

// ---- yulepath ----

TEST(YulepathValidation, WholePaths)
{
    // 120 paths from 1000 to about 10000: a million births.
    const double T = 2.3;
    const int N0 = 1000;
    JumpTotals totals = staircases("yulepath", "1 " + number(T) + " " + std::to_string(N0), N0, 120,
                                   [&](double t, long) { return clock_rule(t, T); });
    EXPECT_EQ(totals.by_change.size(), 1u) << "a pure birth path only grows by one";
    Validation v("yulepath lambda 1 T 2.3 N0 1000, whole paths");
    v.parameter("lambda", 1.0);
    v.check("births against lambda x integrated size", {"lambda"}, [=](const Values& x) {
        return jump_kind_check(count_of(totals, +1), totals.jumps, 1.0, x.at("lambda") * totals.size_time);
    });
    v.unseen("T, N0", "enter the path's shape, checked exactly: its first line N0, its last jump the first at or "
                      "after T");
    v.run();
}

void check_yule(const char* name, double lambda, double T, int n0)
{
    std::vector<double> sizes =
        path_values_at("yulepath", number(lambda) + " " + number(T) + " " + std::to_string(n0), T, PATH_SEEDS);
    Validation v(name);
    v.parameter_seen_elsewhere("lambda", lambda, "YulepathValidation.WholePaths");
    const int largest = 400;
    auto law = [=](const Values& x) {
        double rate = grid_rate(x.at("lambda"));
        std::vector<double> p(largest + 1, 0.0);
        for (int k = n0; k <= largest; ++k)
            p[k] = pure_birth_size_probability(n0, rate, T, k);
        return p;
    };
    v.check("size at T (chi-square)", {}, [=](const Values& x) {
        std::vector<double> p = law(x);
        double kept = 0.0;
        for (double q : p)
            kept += q;
        return law_check(sizes, p, std::max(0.0, 1.0 - kept));
    });
    v.check("mean size at T", {}, [=](const Values& x) {
        double rate = grid_rate(x.at("lambda"));
        return mean_check(sizes, pure_birth_mean(n0, rate, T), std::sqrt(pure_birth_variance(n0, rate, T)));
    });
    v.run();
}

TEST(YulepathValidation, FromOne)
{
    check_yule("yulepath lambda 1 T 1 n0 1", 1.0, 1.0, 1);
}

TEST(YulepathValidation, FromThree)
{
    check_yule("yulepath lambda 0.8 T 2 n0 3", 0.8, 2.0, 3);
}

// ---- gainlosspath ----

// The realised birth rate: s' = s / E[-ln U] and a birth when U < p = lambda / s.
BirthDeath realised_birth_death(double lambda, double mu)
{
    double s = lambda + mu;
    double p = grid_probability(lambda / s);
    return {p * grid_rate(s), (1.0 - p) * grid_rate(s)};
}

TEST(GainlosspathValidation, WholePaths)
{
    // 100 paths from 5000, slightly supercritical: about a million births and as many deaths.
    const double lambda = 1.0, mu = 0.9, T = 2.0;
    const int N0 = 5000;
    JumpTotals totals = staircases("gainlosspath", number(lambda) + " " + number(mu) + " " + number(T) + " " +
                                                       std::to_string(N0),
                                   N0, 100, [&](double t, long n) { return n == 0 ? Next::stops : clock_rule(t, T); });
    EXPECT_EQ(totals.by_change.size(), 2u);
    Validation v("gainlosspath lambda 1 mu 0.9 T 2 N0 5000, whole paths");
    v.parameter("lambda", lambda);
    v.parameter("mu", mu);
    for (int change : {+1, -1}) {
        v.check(change > 0 ? "births against p s x integrated size" : "deaths against (1 - p) s x integrated size",
                {change > 0 ? "lambda" : "mu"}, [=](const Values& x) {
                    double s = x.at("lambda") + x.at("mu");
                    double p = grid_probability(x.at("lambda") / s);
                    return jump_kind_check(count_of(totals, change), totals.jumps, change > 0 ? p : 1.0 - p,
                                           s * totals.size_time);
                });
    }
    v.unseen("T, N0", "enter the path's shape, checked exactly");
    v.run();
}

void check_gainloss(const char* name, double lambda, double mu, double T, int n0)
{
    std::vector<double> sizes = path_values_at(
        "gainlosspath", number(lambda) + " " + number(mu) + " " + number(T) + " " + std::to_string(n0), T, PATH_SEEDS);
    BirthDeath realised = realised_birth_death(lambda, mu);
    double misread = birth_death_extinct_by(realised, n0, T) - birth_death_extinct_by(realised, n0, T - 0.0005);
    std::printf("[check] %s: paths dying out in the half thousandth before T, read as alive at T: %.2g expected\n",
                name, misread * PATH_SEEDS);
    Validation v(name);
    v.parameter_seen_elsewhere("lambda", lambda, "GainlosspathValidation.WholePaths");
    v.parameter_seen_elsewhere("mu", mu, "GainlosspathValidation.WholePaths");
    const int largest = 400;
    v.check("size at T (chi-square)", {}, [=](const Values& x) {
        std::vector<double> law = birth_death_size_law(realised_birth_death(x.at("lambda"), x.at("mu")), n0, T, largest);
        double kept = 0.0;
        for (double q : law)
            kept += q;
        return law_check(sizes, law, std::max(0.0, 1.0 - kept));
    });
    v.check("mean size at T", {}, [=](const Values& x) {
        BirthDeath r = realised_birth_death(x.at("lambda"), x.at("mu"));
        return mean_check(sizes, birth_death_mean(r, n0, T), std::sqrt(birth_death_variance(r, n0, T)));
    });
    v.run();
}

TEST(GainlosspathValidation, Supercritical)
{
    check_gainloss("gainlosspath lambda 1 mu 0.5 T 2 n0 2", 1.0, 0.5, 2.0, 2);
}

TEST(GainlosspathValidation, Subcritical)
{
    check_gainloss("gainlosspath lambda 1 mu 2 T 1 n0 4", 1.0, 2.0, 1.0, 4);
}

TEST(GainlosspathValidation, Critical)
{
    check_gainloss("gainlosspath lambda 1 mu 1 T 2 n0 3", 1.0, 1.0, 2.0, 3);
}

// ---- logisticpath ----

TEST(LogisticpathValidation, WholePathsToTheCapacity)
{
    // 100 paths from 10 to K = 10000, all reaching K long before T: a million births, and
    // the times at which each path reaches K / 2 and K.
    const int K = 10000, N0 = 10;
    const double lambda = 3.0, T = 10.0;
    JumpTotals totals;
    std::vector<double> half_time, full_time;
    const int paths = 100;
    for (int i = 1; i <= paths; ++i) {
        RunResult run = run_dialogue("logisticpath", std::to_string(K) + " " + number(lambda) + " " + number(T) + " " +
                                                         std::to_string(N0) + " " +
                                                         std::to_string(validation_seed(i)) + "\n");
        Pairs path = read_pairs(run.folder / "samplex.dat");
        std::filesystem::remove_all(run.folder.parent_path());
        add_staircase(totals, path, N0, [&](double t, long n) { return n >= K ? Next::stops : clock_rule(t, T); });
        // The jump to size m is on line 2 (m - N0), counting from 0.
        ASSERT_EQ(path.second.back(), K) << "a path that stops before T has reached K";
        half_time.push_back(path.first[2 * (K / 2 - N0)]);
        full_time.push_back(path.first.back());
    }
    Validation v("logisticpath K 10000 lambda 3 T 10 N0 10, whole paths");
    v.parameter("lambda", lambda);
    v.parameter("K", K);
    v.check("births against integrated (n lambda)(1 - n/K)", {"lambda", "K"}, [=](const Values& x) {
        double rate = x.at("lambda") * totals.size_time - x.at("lambda") / x.at("K") * totals.square_time;
        return jump_kind_check(count_of(totals, +1), totals.jumps, 1.0, rate);
    });
    for (auto [m, times] : {std::pair{K / 2, half_time}, std::pair{K, full_time}}) {
        char quantity[64];
        std::snprintf(quantity, sizeof quantity, "mean time to reach %d (stage sum)", m);
        v.check(quantity, {}, [=, times = times, m = m](const Values& x) {
            StageSum stages = logistic_reach_time(N0, m, x.at("lambda"), x.at("K"));
            return mean_check(times, stages.mean, std::sqrt(stages.variance));
        });
    }
    v.unseen("the jump chain", "every jump is a birth: the chain from N0 to K is fixed, and only its times carry "
                               "the parameters");
    v.unseen("T, N0", "enter the path's shape, checked exactly");
    v.run();
}

// ---- markovpath and markovscaled ----

// The law of the whole-path runs: p(4) = 0.05 small, so that a move of any other p(k)
// into p(4) shows in the count of jumps by +3.
const MarkovSet LONG_PATHS{"", 1.0, 0.3, 0.4, 0.25, 6.1, 100};

const std::vector<std::string> MARKOV_KEYS = {"lambda", "p(0)", "p(2)", "p(3)"};

// The jumps by their number of offspring k (a change of k - 1) against the realised law
// times the integrated rate lambda n: each p(k) is seen in its own count, and in that of
// k = 4, which takes up its change; probability moved between two entries, in their
// counts alone.
void check_offspring_kinds(Validation& v, const JumpTotals& totals)
{
    v.check("all jumps against lambda x integrated size", {"lambda"}, [=](const Values& x) {
        return jump_kind_check(totals.jumps, totals.jumps, 1.0, x.at("lambda") * totals.size_time);
    });
    for (int k : {0, 2, 3, 4}) {
        std::vector<std::string> covers = {"lambda"};
        if (k == 4)
            covers = {"p(0)", "p(2)", "p(3)"};
        else
            covers.push_back("p(" + std::to_string(k) + ")");
        v.check("jumps with " + std::to_string(k) + " offspring against p(" + std::to_string(k) +
                    ") lambda x integrated size",
                covers, [=](const Values& x) {
                    return jump_kind_check(count_of(totals, k - 1), totals.jumps, law_of(x).p[k],
                                           x.at("lambda") * totals.size_time);
                });
    }
    std::vector<long> counts(5, 0);
    for (int k : {0, 2, 3, 4})
        counts[k] = count_of(totals, k - 1);
    check_pair_shares(v, "jumps", 'p', {0, 2, 3}, counts, [](const Values& x) {
        BranchingLaw law = law_of(x);
        return std::vector<double>(law.p, law.p + 5);
    });
}

std::string markov_answers(const MarkovSet& set)
{
    return law_answers(set) + number(set.T) + " " + std::to_string(set.N0);
}

TEST(MarkovpathValidation, WholePaths)
{
    // 160 paths from 100, m = 1.75 over T = 6.1: two million jumps, which a move of 1%
    // of p(3) into p(2), 0.0025, needs (6.3 standard errors per million).
    const MarkovSet& set = LONG_PATHS;
    JumpTotals totals = staircases("markovpath", markov_answers(set), set.N0, 160,
                                   [&](double t, long n) { return n == 0 ? Next::stops : clock_rule(t, set.T); });
    Validation v("markovpath lambda 1 p 0.3 0.4 0.25 T 6.1 N0 100, whole paths");
    declare_markov_parameters(v, set, MARKOV_KEYS, "");
    check_offspring_kinds(v, totals);
    v.unseen("T, N0", "enter the path's shape, checked exactly");
    v.run();
}

// markovscaled's normalising growth as the program forms it from the entered lambda and
// law: m and sigma^2 summed from k = 1 up, the linear growth lambda sigma^2 t / 2 when m
// is exactly 1, the mean growth e^((m - 1) lambda t) otherwise.
double scaled_growth(double t, double lambda, const BranchingLaw& entered)
{
    double m = 0.0, square = 0.0;
    for (int k = 1; k <= 4; ++k) {
        m = m + static_cast<double>(k) * entered.p[k];
        square = square + static_cast<double>(k * k) * entered.p[k];
    }
    double sigma2 = square - m * m;
    return m == 1.0 ? ((lambda * sigma2) * t) / 2.0 : std::exp(((m - 1.0) * lambda) * t);
}

// markovscaled's paths over `paths` seeds, read back as sizes. The size before the
// first jump is N0, and each jump's size after is the size before times the ratio of
// its two values (one g divides both). Each value times N0 g(t) of the entered lambda
// and law must give back its size, to within 0.01 beyond what the printing allows: the
// value's six decimals, and the time's, which the linear growth of a critical law
// feels near t = 0 (a relative error of 5e-7 / t in g).
JumpTotals scaled_staircases(const MarkovSet& set, int paths, const char* name)
{
    BranchingLaw entered = entered_law(set);
    JumpTotals totals;
    double worst = 0.0;
    long held = 0;
    for (int i = 1; i <= paths; ++i) {
        RunResult run = run_dialogue("markovscaled", markov_answers(set) + " " + std::to_string(validation_seed(i)) + "\n");
        Pairs path = read_pairs(run.folder / "samplex.dat");
        std::filesystem::remove_all(run.folder.parent_path());
        Pairs sizes = path;
        double n = set.N0;
        for (std::size_t j = 1; j + 1 < path.first.size(); j += 2) {
            double before = n;
            double after = std::round(before * path.second[j + 1] / path.second[j]);
            for (auto [line, size] : {std::pair{j, before}, std::pair{j + 1, after}}) {
                double t = path.first[line];
                double scale = scaled_growth(t, set.lambda, entered) * set.N0;
                double allowed = 5e-7 * scale + (t > 0.0 ? size * 5e-7 / t : INFINITY);
                if (allowed < 0.01) {
                    worst = std::max(worst, std::fabs(path.second[line] * scale - size) - allowed);
                    held += 1;
                }
                sizes.second[line] = size;
            }
            n = after;
        }
        add_staircase(totals, sizes, set.N0, [&](double t, long n) { return n == 0 ? Next::stops : clock_rule(t, set.T, 6); });
    }
    std::printf("[check] %s: %ld jumps; %ld values times N0 g(t) give back their sizes to within %.3g beyond the "
                "printing\n",
                name, totals.jumps, held, worst);
    EXPECT_LT(worst, 0.01) << name << ": a value times N0 g(t) does not give back its size";
    EXPECT_GT(held, totals.jumps) << name << ": too few values held to their sizes";
    return totals;
}

TEST(MarkovscaledValidation, WholePaths)
{
    // markovpath's paths divided by N0 g(t), m = 1.75: the exponential growth.
    const MarkovSet& set = LONG_PATHS;
    JumpTotals totals = scaled_staircases(set, 160, "markovscaled");
    Validation v("markovscaled lambda 1 p 0.3 0.4 0.25 T 6.1 N0 100, whole paths");
    declare_markov_parameters(v, set, MARKOV_KEYS, "");
    check_offspring_kinds(v, totals);
    v.unseen("the normalising growth", "formed from the entered lambda, m and sigma^2: checked exactly, each value "
                                       "times N0 g(t) a whole number");
    v.run();
}

TEST(MarkovscaledValidation, CriticalWholePaths)
{
    // p = 0.6, 0.25, 0.1 (p(4) = 0.05): m is exactly 1 and sigma^2 = 1.7, so every value
    // is divided by N0 lambda sigma^2 t / 2, and the exact check of the normalisation
    // sees the variance. 100 paths from 1000 over T = 10: a million jumps.
    const MarkovSet set{"", 1.0, 0.6, 0.25, 0.1, 10.0, 1000};
    JumpTotals totals = scaled_staircases(set, 100, "markovscaled critical");
    Validation v("markovscaled lambda 1 p 0.6 0.25 0.1 T 10 N0 1000, critical whole paths");
    declare_markov_parameters(v, set, {"lambda"}, "MarkovscaledValidation.WholePaths");
    check_offspring_kinds(v, totals);
    v.unseen("the normalising growth", "formed from the entered lambda and sigma^2 (m is 1): checked exactly, each "
                                       "value times N0 lambda sigma^2 t / 2 a whole number");
    v.run();
}

void check_markov_path(const MarkovSet& set)
{
    std::vector<double> sizes = path_values_at("markovpath", markov_answers(set), set.T, PATH_SEEDS);
    Validation v(set.name);
    v.parameter_seen_elsewhere("lambda", set.lambda, "MarkovpathValidation.WholePaths");
    v.parameter_seen_elsewhere("p(0)", set.p0, "MarkovpathValidation.WholePaths");
    v.parameter_seen_elsewhere("p(2)", set.p2, "MarkovpathValidation.WholePaths");
    v.parameter_seen_elsewhere("p(3)", set.p3, "MarkovpathValidation.WholePaths");
    Memo<SizeLaw> at_T([=](const Values& x) {
        return branching_size_law(law_of(x), grid_rate(x.at("lambda")), set.N0, set.T, 400);
    });
    const SizeLaw& clean = at_T(v.values());
    EXPECT_LT(clean.truncated_mass, 1e-9);
    double misread =
        clean.probability[0] -
        branching_extinct_by(realised_law(set), realised_rate(set), set.N0, set.T - 0.0005).value;
    std::printf("[check] %s: paths dying out in the half thousandth before T, read as alive at T: %.2g expected\n",
                set.name, misread * PATH_SEEDS);
    auto shared = std::make_shared<Memo<SizeLaw>>(at_T);
    v.check("size at T (chi-square)", {}, [=](const Values& x) {
        const SizeLaw& law = (*shared)(x);
        return law_check(sizes, law.probability, law.truncated_mass);
    });
    v.check("mean size at T", {}, [=](const Values& x) {
        BranchingLaw law = law_of(x);
        double lambda = grid_rate(x.at("lambda"));
        return mean_check(sizes, branching_mean(set.N0, lambda, branching_law_mean(law), set.T),
                          std::sqrt(branching_variance(law, lambda, set.N0, set.T)));
    });
    v.run();
}

TEST(MarkovpathValidation, Supercritical)
{
    check_markov_path({"markovpath m 1.75 lambda 1 T 1.5 N0 1", 1.0, 0.25, 0.5, 0.25, 1.5, 1});
}

TEST(MarkovpathValidation, Subcritical)
{
    check_markov_path({"markovpath m 0.9 lambda 1.5 T 2 N0 3", 1.5, 0.6, 0.3, 0.1, 2.0, 3});
}

TEST(MarkovpathValidation, Critical)
{
    check_markov_path({"markovpath m 1 lambda 1 T 2 N0 2", 1.0, 0.5, 0.5, 0.0, 2.0, 2});
}

// markovscaled divides by the growth g at each jump's own time, formed with the
// entered lambda, m and sigma^2; the last jump lies at or after T, so the value held at
// T is n(T) / (N0 g(t*)) with t* that jump's time (scaled_size_moments). The process
// and the growth are both taken at the values moved: an entered lambda or law enters
// both.
void check_scaled(const MarkovSet& set)
{
    std::vector<double> values = path_values_at("markovscaled", markov_answers(set), set.T, PATH_SEEDS);
    Validation v(set.name);
    for (const std::string& key : markov_keys(set))
        v.parameter_seen_elsewhere(key, key == "lambda" ? set.lambda : key == "p(0)" ? set.p0 : key == "p(2)" ? set.p2 : set.p3,
                                   "MarkovscaledValidation.WholePaths");
    const double p3 = set.p3;
    auto moments = std::make_shared<Memo<ScaledMoments>>([=](const Values& x) {
        double q3 = x.count("p(3)") ? x.at("p(3)") : p3;
        BranchingLaw entered{{x.at("p(0)"), 0.0, x.at("p(2)"), q3, ((1.0 - x.at("p(0)")) - x.at("p(2)")) - q3}};
        SizeLaw at_T = branching_size_law(grid_branching_law(entered), grid_rate(x.at("lambda")), set.N0, set.T, 400);
        EXPECT_LT(at_T.truncated_mass, 1e-9);
        return scaled_size_moments(at_T, grid_rate(x.at("lambda")), set.N0, set.T, x.at("lambda"),
                                   branching_law_mean(entered), branching_law_variance(entered));
    });
    std::printf("[check] %s: E of the normalised size %.6f (1 would be the mean growth at T itself)\n", set.name,
                (*moments)(v.values()).mean);
    v.check("mean normalised size at T", {}, [=](const Values& x) {
        const ScaledMoments& m = (*moments)(x);
        return mean_check(values, m.mean, std::sqrt(m.second_moment - m.mean * m.mean));
    });
    v.run();
}

TEST(MarkovscaledValidation, Supercritical)
{
    check_scaled({"markovscaled m 1.75 lambda 1 T 1.5 N0 1", 1.0, 0.25, 0.5, 0.25, 1.5, 1});
}

TEST(MarkovscaledValidation, Critical)
{
    check_scaled({"markovscaled m 1 lambda 1 T 2 N0 2", 1.0, 0.5, 0.5, 0.0, 2.0, 2});
}

TEST(MarkovscaledValidation, Subcritical)
{
    check_scaled({"markovscaled m 0.9 lambda 1.5 T 2 N0 3", 1.5, 0.6, 0.3, 0.1, 2.0, 3});
}

} // namespace
