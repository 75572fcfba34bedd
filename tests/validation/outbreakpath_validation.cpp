// outbreakpath over 2000 seeds, near its threshold (lambda / mu = 1.2), against its jump chain and its rates:
// - the final uninfected size of the report against its exact law: with D deaths the
//   report gives K - D, and the law of D follows from the chain (outbreak_deaths_law),
//   by chi-square over pooled cells and by its mean;
// - every jump of every path (jumps.h): the births against the integrated infection
//   rate n (1 - n/K) lambda, the deaths against the integrated removal rate n mu, each
//   jump's kind decided on the uniform grid (a death for certain at n = K), K lowered
//   by each death.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "jumps.h"
#include "theory/epidemic.h"
#include "theory/uniform_grid.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

// One jump: the state before it (n infected, D deaths so far) and the wait before it.
struct EpidemicJump {
    std::int32_t n;
    std::int32_t deaths;
    double wait;
    bool death;
};

struct Rates {
    double birth; // n (1 - n/K) lambda
    double death; // n mu
    double death_probability;
};

Rates rates_at(const EpidemicJump& jump, double lambda, double mu, double K0)
{
    double K = K0 - jump.deaths;
    double n = jump.n;
    double infection = (1.0 - n / K) * lambda;
    double q = n >= K ? 1.0 : grid_probability(mu / (infection + mu));
    return {n * infection, n * mu, q};
}

TEST(OutbreakpathValidation, FinalSizesAndWholePaths)
{
    const int K = 1000, n0 = 5, paths = 2000;
    const double lambda = 1.2, mu = 1.0;
    auto jumps = std::make_shared<std::vector<EpidemicJump>>();
    std::vector<double> deaths;
    const std::string prefix = " Final uninfected size = ";
    for (int i = 1; i <= paths; ++i) {
        char answers[128];
        std::snprintf(answers, sizeof answers, "%d %.17g %.17g %d %d\n", K, lambda, mu, n0, validation_seed(i));
        RunResult run = run_dialogue("outbreakpath", answers);
        Pairs path = read_pairs(run.folder / "samplex.dat");
        std::string report = read_file(run.folder / "datax.dat");
        std::filesystem::remove_all(run.folder.parent_path());
        std::size_t at = report.rfind(prefix);
        ASSERT_NE(at, std::string::npos);
        long final_size = std::strtol(report.c_str() + at + prefix.size(), nullptr, 10);
        // The path: its first line n0, two lines per jump, and its end at n = 0.
        ASSERT_EQ(path.first.size() % 2, 1u);
        ASSERT_EQ(path.second[0], n0);
        ASSERT_EQ(path.second.back(), 0.0) << "the path runs until nobody is infected";
        double t = 0.0;
        int n = n0, D = 0;
        for (std::size_t j = 1; j + 1 < path.first.size(); j += 2) {
            ASSERT_EQ(path.second[j], n);
            ASSERT_EQ(path.first[j + 1], path.first[j]);
            int after = static_cast<int>(path.second[j + 1]);
            ASSERT_TRUE(after == n + 1 || after == n - 1);
            jumps->push_back({n, D, path.first[j] - t, after < n});
            D += after < n;
            t = path.first[j];
            n = after;
        }
        EXPECT_EQ(final_size, K - D) << "the report's final size is K less the deaths on the path";
        deaths.push_back(K - final_size);
    }
    std::printf("[check] outbreakpath: %d paths, %zu jumps\n", paths, jumps->size());

    Validation v("outbreakpath K 1000 lambda 1.2 mu 1 n0 5");
    v.parameter("lambda", lambda);
    v.parameter("mu", mu);
    v.parameter("K", K);
    auto law = std::make_shared<Memo<std::vector<double>>>(
        [=](const Values& x) { return outbreak_deaths_law(x.at("lambda"), x.at("mu"), n0, x.at("K")); });
    v.check("deaths D = K - final uninfected size (chi-square)", {"lambda", "mu", "K"}, [=](const Values& x) {
        const std::vector<double>& p = (*law)(x);
        std::vector<double> observed(p.size(), 0.0), expected(p.size(), 0.0);
        for (double d : deaths)
            observed[std::min(p.size() - 1, static_cast<std::size_t>(std::max(0.0, d - n0)))] += 1.0;
        for (std::size_t b = 0; b < p.size(); ++b)
            expected[b] = paths * p[b];
        return chi_square_check(observed, expected);
    });
    v.check("mean deaths", {"lambda", "mu", "K"}, [=](const Values& x) {
        const std::vector<double>& p = (*law)(x);
        double mean = 0.0, square = 0.0;
        for (std::size_t b = 0; b < p.size(); ++b) {
            mean += p[b] * (n0 + b);
            square += p[b] * (n0 + b) * (n0 + b);
        }
        return mean_check(deaths, mean, std::sqrt(square - mean * mean));
    });
    for (bool death : {false, true}) {
        v.check(death ? "deaths against integrated n mu" : "births against integrated n (1 - n/K) lambda",
                {death ? "mu" : "lambda", "K"}, [=](const Values& x) {
                    double E = grid_exponential_mean();
                    double V = grid_exponential_second_moment() - E * E;
                    double expected = 0.0, variance = 0.0;
                    long observed = 0;
                    for (const EpidemicJump& jump : *jumps) {
                        Rates r = rates_at(jump, x.at("lambda"), x.at("mu"), x.at("K"));
                        double total = r.birth + r.death;
                        double pi = death ? r.death_probability : 1.0 - r.death_probability;
                        expected += pi * total * jump.wait / E;
                        variance += pi * (1.0 - pi) + pi * pi * V / (E * E);
                        observed += jump.death == death;
                    }
                    return z_check(expected, static_cast<double>(observed), std::sqrt(variance));
                });
    }
    v.unseen("n0", "the first line of every path, checked exactly");
    v.run();
}

} // namespace
