// lifespanpath over many seeds, against its age-dependent process as the program
// realises it (lifetimes float((j/32768)^(1/a)), j = 1..32768 equally likely; the
// offspring law the sampler realises on the uniform grid):
// - every death of every path: its number of offspring k, the change of size k - 1 on
//   its line, is drawn afresh from the law, so the count of each k over all deaths is
//   binomial (a move of p(k) shows in its own count and in that of k = 4, which takes
//   it up);
// - the size at T, the lines of agex.dat, against the mean N0 M1(T) of the renewal
//   equation, with the standard error from its second-moment equation;
// - the ages and the remaining lives at T by bins: the count per path in each bin
//   against the renewal equations' expected count (age_profile_at), with the spread of
//   the paths' counts as standard error;
// - the remaining lives given the ages: an individual aged x at T has its lifetime L
//   from the law conditioned on L > x, whatever else happened, so u = (L^a - x^a) /
//   (1 - x^a), L = x + remaining life, is uniform on the atoms above x; their mean
//   against the exact mean of that discrete uniform law.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "theory/age_dependent.h"
#include "theory/statistics.h"
#include "theory/uniform_grid.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

constexpr double ATOMS = 32768.0;

AgeDependentProcess process_of(const Values& x, int N0)
{
    return {static_cast<float>(x.at("a")),
            {{x.at("p(0)"), x.at("p(1)"), x.at("p(2)"), x.at("p(3)"),
              (((1.0 - x.at("p(0)")) - x.at("p(1)")) - x.at("p(2)")) - x.at("p(3)")}},
            N0};
}

// The mean and the spread over paths of a per-path value, against an expected value.
Check per_path_check(const std::vector<double>& values, double expected)
{
    double n = static_cast<double>(values.size());
    double sum = 0.0, square = 0.0;
    for (double v : values) {
        sum += v;
        square += v * v;
    }
    double mean = sum / n;
    double spread = std::sqrt(std::max(0.0, (square - n * mean * mean) / (n - 1.0)));
    return mean_band_check(mean, expected, spread * spread, n);
}

TEST(LifespanpathValidation, DeathsSizesAgesAndRemainingLives)
{
    const float a = 2.0f;
    const double p[4] = {0.2, 0.2, 0.3, 0.25};
    const float T = 2.0f;
    const int N0 = 3000, paths = 192;
    const int BINS = 8;
    std::vector<long> kinds(5, 0);
    long deaths = 0;
    std::vector<double> sizes;
    std::vector<std::vector<double>> age_counts(BINS), remaining_counts(BINS);
    auto ages = std::make_shared<std::vector<double>>();
    auto lives = std::make_shared<std::vector<double>>();
    for (int i = 1; i <= paths; ++i) {
        char answers[192];
        std::snprintf(answers, sizeof answers, "%.9g %.17g %.17g %.17g %.17g %.9g %d %d\n", static_cast<double>(a),
                      p[0], p[1], p[2], p[3], static_cast<double>(T), N0, validation_seed(i));
        RunResult run = run_dialogue("lifespanpath", answers);
        Pairs path = read_pairs(run.folder / "samplex.dat");
        std::vector<double> age = read_column(run.folder / "agex.dat", 0);
        std::vector<double> remaining = read_column(run.folder / "liferemainx.dat", 0);
        std::filesystem::remove_all(run.folder.parent_path());
        ASSERT_EQ(path.second[0], N0);
        for (std::size_t j = 1; j < path.first.size(); ++j) {
            int k = static_cast<int>(path.second[j] - path.second[j - 1]) + 1;
            ASSERT_TRUE(k >= 0 && k <= 4) << "line " << j + 1;
            ASSERT_LT(path.first[j], T + 0.0005) << "a death at or after T is not carried out";
            kinds[k] += 1;
        }
        deaths += static_cast<long>(path.first.size()) - 1;
        // The files list exactly the individuals alive at T, line by line the same ones.
        ASSERT_EQ(age.size(), remaining.size());
        ASSERT_EQ(static_cast<double>(age.size()), path.second.back());
        ASSERT_LT(path.second.back(), 30000) << "the cap of the table";
        sizes.push_back(static_cast<double>(age.size()));
        std::vector<double> in_age(BINS, 0.0), in_remaining(BINS, 0.0);
        for (std::size_t j = 0; j < age.size(); ++j) {
            ASSERT_GE(age[j], 0.0);
            ASSERT_GE(remaining[j], 0.0);
            in_age[std::min(BINS - 1, static_cast<int>(age[j] * BINS))] += 1.0;
            in_remaining[std::min(BINS - 1, static_cast<int>(remaining[j] * BINS))] += 1.0;
            ages->push_back(age[j]);
            lives->push_back(age[j] + remaining[j]);
        }
        for (int b = 0; b < BINS; ++b) {
            age_counts[b].push_back(in_age[b]);
            remaining_counts[b].push_back(in_remaining[b]);
        }
    }
    std::printf("[check] lifespanpath: %d paths, %ld deaths, %zu individuals alive at T\n", paths, deaths,
                ages->size());

    Validation v("lifespanpath a 2 p 0.2 0.2 0.3 0.25 T 2 N0 3000");
    v.parameter("a", a);
    for (int k = 0; k < 4; ++k)
        v.parameter("p(" + std::to_string(k) + ")", p[k]);
    for (int k = 0; k <= 4; ++k) {
        std::vector<std::string> covers;
        if (k == 4)
            covers = {"p(0)", "p(1)", "p(2)", "p(3)"};
        else
            covers = {"p(" + std::to_string(k) + ")"};
        long count = kinds[k];
        v.check("deaths with " + std::to_string(k) + " offspring", covers, [=](const Values& x) {
            return share_band_check(count, deaths, grid_branching_law(process_of(x, N0).law).p[k]);
        });
    }
    check_pair_shares(v, "deaths", 'p', {0, 1, 2, 3}, kinds, [=](const Values& x) {
        BranchingLaw law = grid_branching_law(process_of(x, N0).law);
        return std::vector<double>(law.p, law.p + 5);
    });
    const double t = static_cast<double>(T);
    auto moments = std::make_shared<Memo<AgeDependentMoments>>(
        [=](const Values& x) { return age_dependent_moments(process_of(x, N0), t + 0.01, 1.0 / 2000); });
    std::vector<std::string> all = {"a", "p(0)", "p(1)", "p(2)", "p(3)"};
    v.check("size at T (renewal mean)", all, [=](const Values& x) {
        const AgeDependentMoments& m = (*moments)(x);
        return mean_check(sizes, grid_value(m.mean, t), std::sqrt(grid_value(m.variance, t)));
    });
    auto profile = std::make_shared<Memo<AgeProfile>>(
        [=](const Values& x) { return age_profile_at(process_of(x, N0), t, 1.0 / 2000); });
    for (int b = 0; b < BINS; ++b) {
        double low = static_cast<double>(b) / BINS, high = static_cast<double>(b + 1) / BINS;
        char quantity[96];
        std::snprintf(quantity, sizeof quantity, "ages in [%.3f, %.3f) per path", low, high);
        v.check(quantity, all, [=, counts = age_counts[b]](const Values& x) {
            return per_path_check(counts, expected_ages_between((*profile)(x), low, high));
        });
        std::snprintf(quantity, sizeof quantity, "remaining lives in [%.3f, %.3f) per path", low, high);
        v.check(quantity, all, [=, counts = remaining_counts[b]](const Values& x) {
            return per_path_check(counts, expected_remaining_between((*profile)(x), low, high));
        });
    }
    v.check("remaining lives given the ages: mean of u", {"a"}, [=](const Values& x) {
        const double e = static_cast<double>(static_cast<float>(x.at("a")));
        double observed = 0.0, expected = 0.0, variance = 0.0;
        for (std::size_t j = 0; j < ages->size(); ++j) {
            double below = std::pow((*ages)[j], e);
            // The atoms above x: j/32768 > x^a, from first to 32768.
            double first = std::floor(ATOMS * below) + 1.0;
            double atoms = ATOMS - first + 1.0;
            double scale = 1.0 / (ATOMS * (1.0 - below));
            observed += (std::pow((*lives)[j], e) - below) / (1.0 - below);
            expected += ((first + ATOMS) / (2.0 * ATOMS) - below) / (1.0 - below);
            variance += (atoms * atoms - 1.0) / 12.0 * scale * scale;
        }
        return z_check(expected, observed, std::sqrt(variance));
    });
    v.unseen("T, N0", "the path's first line N0, and no death at or after T, checked exactly; T is seen by "
                      "LifespanpathValidation.InitialGeneration");
    v.unseen("the size limit 30000", "out of reach: every path ends below it (checked)");
    v.run();
}

} // namespace

namespace {

TEST(LifespanpathValidation, InitialGeneration)
{
    // Over a short T the initial generation shows its own lifetime law: an initial
    // individual is alive at T, with the age T exactly (every child is younger by at
    // least the shortest lifetime, 0.0055 with a = 2), when its lifetime, drawn from the
    // law on its own, is at least T. So the count of ages T over all paths is binomial,
    // N0 (1 - G(T)) per path. 80 paths from 20000 over T = 0.5: 1.6 million initial
    // individuals, three quarters of them alive at T.
    const float a = 2.0f;
    const double p[4] = {0.2, 0.2, 0.3, 0.25};
    const float T = 0.5f;
    const int N0 = 20000, paths = 80;
    long initial_alive = 0;
    for (int i = 1; i <= paths; ++i) {
        char answers[192];
        std::snprintf(answers, sizeof answers, "%.9g %.17g %.17g %.17g %.17g %.9g %d %d\n", static_cast<double>(a),
                      p[0], p[1], p[2], p[3], static_cast<double>(T), N0, validation_seed(i));
        RunResult run = run_dialogue("lifespanpath", answers);
        std::vector<double> age = read_column(run.folder / "agex.dat", 0);
        std::filesystem::remove_all(run.folder.parent_path());
        ASSERT_LT(age.size(), 30000u) << "the cap of the table";
        for (double x : age)
            initial_alive += x >= static_cast<double>(T) - 0.0005;
    }
    Validation v("lifespanpath a 2 T 0.5 N0 20000, the initial generation");
    v.parameter("a", a);
    v.parameter("T", T);
    const long initial = static_cast<long>(N0) * paths;
    v.check("initial individuals alive at T (age T)", {"a", "T"}, [=](const Values& x) {
        LifetimeLaw law = realised_lifetime_law(static_cast<float>(x.at("a")));
        return share_band_check(initial_alive, initial, lifetime_survival(law, static_cast<double>(static_cast<float>(x.at("T")))));
    });
    v.unseen("p(0), p(1), p(2), p(3)", "the offspring law is left to LifespanpathValidation.DeathsSizesAgesAndRemainingLives");
    v.unseen("N0", "the count of initial individuals, exact");
    v.run();
}

} // namespace
