// The path programs run over many seeds: the value each path holds at T against the
// law (chi-square over pooled cells) and the mean (z-score) of the model, as the
// programs realise it: the waiting times on the uniform grid (grid_rate), the kind of a
// jump decided by U < p on it (grid_probability, grid_branching_law).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "theory/birth_death.h"
#include "markov_laws.h"
#include "theory/uniform_grid.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

// Each path costs a run of its own; this many seeds keep the suite within its time.
constexpr int PATH_SEEDS = 1500;

std::string number(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

void check_yule(const char* name, double lambda, double T, int n0)
{
    std::vector<double> sizes =
        path_values_at("yulepath", number(lambda) + " " + number(T) + " " + std::to_string(n0), T, PATH_SEEDS);
    double rate = grid_rate(lambda);
    const int largest = 400;
    std::vector<double> law(largest + 1, 0.0);
    double kept = 0.0;
    for (int k = n0; k <= largest; ++k)
        kept += law[k] = pure_birth_size_probability(n0, rate, T, k);
    report_check(std::string(name) + " size at T (chi-square)", law_check(sizes, law, std::max(0.0, 1.0 - kept)));
    report_check(std::string(name) + " mean size at T",
                 mean_check(sizes, pure_birth_mean(n0, rate, T), std::sqrt(pure_birth_variance(n0, rate, T))));
}

void check_gainloss(const char* name, double lambda, double mu, double T, int n0)
{
    std::vector<double> sizes = path_values_at(
        "gainlosspath", number(lambda) + " " + number(mu) + " " + number(T) + " " + std::to_string(n0), T, PATH_SEEDS);
    double s = lambda + mu;
    double p = lambda / s;
    double rate = grid_rate(s);
    BirthDeath realised{grid_probability(p) * rate, (1.0 - grid_probability(p)) * rate};
    const int largest = 400;
    std::vector<double> law = birth_death_size_law(realised, n0, T, largest);
    double misread = birth_death_extinct_by(realised, n0, T) - birth_death_extinct_by(realised, n0, T - 0.0005);
    std::printf("[check] %s: paths dying out in the half thousandth before T, read as alive at T: %.2g expected\n",
                name, misread * PATH_SEEDS);
    double kept = 0.0;
    for (double q : law)
        kept += q;
    report_check(std::string(name) + " size at T (chi-square)", law_check(sizes, law, std::max(0.0, 1.0 - kept)));
    report_check(std::string(name) + " mean size at T",
                 mean_check(sizes, birth_death_mean(realised, n0, T),
                            std::sqrt(birth_death_variance(realised, n0, T))));
}

void check_markov_path(const MarkovSet& set)
{
    std::vector<double> sizes =
        path_values_at("markovpath", law_answers(set) + number(set.T) + " " + std::to_string(set.N0), set.T, PATH_SEEDS);
    BranchingLaw law = realised_law(set);
    double lambda = realised_rate(set);
    SizeLaw at_T = branching_size_law(law, lambda, set.N0, set.T, 400);
    EXPECT_LT(at_T.truncated_mass, 1e-9);
    double misread = at_T.probability[0] - branching_extinct_by(law, lambda, set.N0, set.T - 0.0005).value;
    std::printf("[check] %s: paths dying out in the half thousandth before T, read as alive at T: %.2g expected\n",
                set.name, misread * PATH_SEEDS);
    report_check(set.name + std::string(" size at T (chi-square)"),
                 law_check(sizes, at_T.probability, at_T.truncated_mass));
    report_check(set.name + std::string(" mean size at T"),
                 mean_check(sizes, branching_mean(set.N0, lambda, branching_law_mean(law), set.T),
                            std::sqrt(branching_variance(law, lambda, set.N0, set.T))));
}

// markovscaled divides by the growth g at each jump's own time, formed with the
// entered lambda, m and sigma^2; the last jump lies at or after T, so the value held at
// T is n(T) / (N0 g(t*)) with t* that jump's time (scaled_size_moments).
void check_scaled(const MarkovSet& set)
{
    std::vector<double> values = path_values_at(
        "markovscaled", law_answers(set) + number(set.T) + " " + std::to_string(set.N0), set.T, PATH_SEEDS);
    BranchingLaw entered = entered_law(set);
    BranchingLaw law = realised_law(set);
    double lambda = realised_rate(set);
    SizeLaw at_T = branching_size_law(law, lambda, set.N0, set.T, 400);
    EXPECT_LT(at_T.truncated_mass, 1e-9);
    ScaledMoments moments = scaled_size_moments(at_T, lambda, set.N0, set.T, set.lambda, branching_law_mean(entered),
                                                branching_law_variance(entered));
    double sigma = std::sqrt(moments.second_moment - moments.mean * moments.mean);
    std::printf("[check] %s: E of the normalised size %.6f (1 would be the mean growth at T itself)\n", set.name,
                moments.mean);
    report_check(set.name + std::string(" mean normalised size at T"), mean_check(values, moments.mean, sigma));
}

TEST(YulepathValidation, FromOne)
{
    check_yule("yulepath lambda 1 T 1 n0 1", 1.0, 1.0, 1);
}

TEST(YulepathValidation, FromThree)
{
    check_yule("yulepath lambda 0.8 T 2 n0 3", 0.8, 2.0, 3);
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
