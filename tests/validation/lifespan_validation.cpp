// lifespanmean and broodpath against the renewal equations of their age-dependent
// processes, with the lifetime law and the offspring law as the programs realise them
// on the uniform grid. lifespanmean: averagex.dat at several grid times against the mean
// size, with the standard error sqrt(Var N(t) / S) from the second-moment renewal
// equation. broodpath: many seeds of the path, the size at several times against the
// mean from the two childbirth rules, with the standard error from the spread of the
// seeds. The renewal equations are solved at two steps, and the change is shown to lie
// far below the standard error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "theory/age_dependent.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

constexpr double FINE_STEP = 1.0 / 4000;

// p(0) p(1) p(2) p(3) as entered; p(4) what remains.
BranchingLaw entered(double p0, double p1, double p2, double p3)
{
    return {{p0, p1, p2, p3, (((1.0 - p0) - p1) - p2) - p3}};
}

std::string law_answers(float a, const BranchingLaw& law, double T, int N0)
{
    char line[192];
    std::snprintf(line, sizeof line, "%.9g %.17g %.17g %.17g %.17g %.9g %d ", static_cast<double>(a), law.p[0],
                  law.p[1], law.p[2], law.p[3], T, N0);
    return line;
}

struct LifespanSet {
    const char* name;
    AgeDependentProcess process;
    double T;
};

AgeDependentProcess process_of(const Values& x, std::int32_t N0)
{
    return {static_cast<float>(x.at("a")),
            entered(x.at("p(0)"), x.at("p(1)"), x.at("p(2)"), x.at("p(3)")), N0};
}

// `where`: the set that sees a parameter not required here; `where_p3` for p(3).
void declare(Validation& v, float a, const BranchingLaw& law, const std::vector<std::string>& required,
             const std::string& where, const std::string& where_p3)
{
    auto one = [&](const std::string& key, double value) {
        if (std::find(required.begin(), required.end(), key) != required.end())
            v.parameter(key, value);
        else
            v.parameter_seen_elsewhere(key, value, key == "p(3)" ? where_p3 : where);
    };
    one("a", a);
    for (int k = 0; k < 4; ++k)
        one("p(" + std::to_string(k) + ")", law.p[k]);
}

const std::vector<std::string> ALL_KEYS = {"a", "p(0)", "p(1)", "p(2)", "p(3)"};

void check_lifespan_averages(const LifespanSet& set, int S, const std::vector<std::string>& required)
{
    const AgeDependentProcess& x = set.process;
    char rest[64];
    std::snprintf(rest, sizeof rest, "%d %d\n", S, validation_seed(1));
    RunResult run = run_dialogue("lifespanmean", law_answers(x.a, x.law, set.T, x.initial_size) + rest);

    // A sample stopped by the 30000 cap records the size before its last event, at least
    // 29998 (one death adds at most 3): no such record, no sample stopped by the cap.
    std::vector<double> records = read_column(run.folder / "distx.dat", 0);
    ASSERT_EQ(static_cast<int>(records.size()), S);
    double largest = *std::max_element(records.begin(), records.end());
    std::printf("[check] %s: largest recorded size %.0f (a sample stopped by the cap records 29998 or more)\n",
                set.name, largest);
    EXPECT_LT(largest, 29998.0);

    std::vector<std::vector<double>> rows = read_rows(run.folder / "averagex.dat");
    ASSERT_EQ(rows.size(), 10001u);
    // The program holds T in single precision; cell k stands for k * (T / 10000).
    const double unit = static_cast<double>(static_cast<float>(set.T)) / 10000.0;
    AgeDependentMoments fine = age_dependent_moments(x, set.T + 0.01, FINE_STEP);
    AgeDependentMoments coarse = age_dependent_moments(x, set.T + 0.01, 2 * FINE_STEP);
    Validation v(set.name);
    declare(v, x.a, x.law, required, "another lifespanmean set", "another lifespanmean set");
    // The grid's cells stand at k T / 10000 (T in single precision) and distx.dat holds
    // the sizes at T, so T moves every check (little where the mean is nearly flat, as in
    // the subcritical set); the theory reaches past T moved.
    if (std::find(required.begin(), required.end(), "T") != required.end())
        v.parameter("T", set.T);
    else
        v.parameter_seen_elsewhere("T", set.T, "the growing lifespanmean sets");
    declare_initial_size(v, x.initial_size);
    const std::vector<std::string> covers = {"a", "p(0)", "p(1)", "p(2)", "p(3)", "T", "N0"};
    const double horizon = 1.02 * set.T + 0.01;
    const std::int32_t N0 = x.initial_size;
    auto process_at = [](const Values& y) { return process_of(y, static_cast<std::int32_t>(y.at("N0"))); };
    auto time_of = [](const Values& y, int cell) {
        return cell * (static_cast<double>(static_cast<float>(y.at("T"))) / 10000.0);
    };
    auto moments = std::make_shared<Memo<AgeDependentMoments>>(
        [=](const Values& y) { return age_dependent_moments(process_at(y), horizon, FINE_STEP); });
    for (int cell : {2500, 5000, 7500, 10000}) {
        double t = cell * unit;
        double expected = grid_value(fine.mean, t);
        double error = std::sqrt(grid_value(fine.variance, t) / S);
        double halving = std::fabs(grid_value(coarse.mean, t) - expected);
        char name[192];
        std::snprintf(name, sizeof name, "average at t = %.4f (renewal step change %.1e)", t, halving);
        EXPECT_LT(halving, 0.05 * error) << name;
        double observed = rows[cell][1];
        v.check(name, covers, [=](const Values& y) {
            const AgeDependentMoments& m = (*moments)(y);
            double at = time_of(y, cell);
            return mean_band_check(observed, grid_value(m.mean, at), grid_value(m.variance, at), S);
        });
    }

    // distx.dat records each sample's size at T, except that a sample of one individual at
    // T whose death (the first at or after T) leaves no offspring records 0: with q the
    // extinction of one line by T and P1 its chance of one individual, P(0 recorded) =
    // q^N0 + P(N(T) = 1) p(0), P(N(T) = 1) = N0 P1 q^(N0 - 1), and the recorded mean and
    // second moment are those of N(T) less P(N(T) = 1) p(0).
    const double at_T = static_cast<double>(static_cast<float>(set.T));
    AgeDependentExtinction fine_end = age_dependent_extinction(x, horizon, FINE_STEP);
    v.unseen("the size limit 30000", "out of reach: no sample records 29998 or more (above)");
    AgeDependentExtinction coarse_end = age_dependent_extinction(x, horizon, 2 * FINE_STEP);
    double halving = std::fabs(grid_value(fine_end.extinct, at_T) - grid_value(coarse_end.extinct, at_T));
    double q_T = grid_value(fine_end.extinct, at_T);
    std::printf("[check] %s: one line extinct by T with probability %.6f, a single individual %.6f; %.1e change "
                "when the step halves\n",
                set.name, q_T, grid_value(fine_end.single, at_T), halving);
    EXPECT_LT(halving * N0, 0.05 * std::sqrt(0.25 / S)) << set.name;
    auto extinction = std::make_shared<Memo<AgeDependentExtinction>>(
        [=](const Values& y) { return age_dependent_extinction(process_at(y), horizon, FINE_STEP); });
    struct Recorded {
        double zero, mean, variance;
    };
    auto recorded_law = [=](const Values& y) {
        const AgeDependentExtinction& e = (*extinction)(y);
        const AgeDependentMoments& m = (*moments)(y);
        const double t = time_of(y, 10000);
        const double n0 = y.at("N0");
        double q = grid_value(e.extinct, t);
        double one = n0 * grid_value(e.single, t) * std::pow(q, n0 - 1);
        double lost = one * grid_branching_law(process_at(y).law).p[0];
        double mean = grid_value(m.mean, t) - lost;
        double second = grid_value(m.variance, t) + grid_value(m.mean, t) * grid_value(m.mean, t) - lost;
        return Recorded{std::pow(q, n0) + lost, mean, second - mean * mean};
    };
    long zeros = std::count(records.begin(), records.end(), 0.0);
    double mean_record = 0.0;
    for (double r : records)
        mean_record += r / S;
    v.check("distx.dat share of 0 (extinct by T, or at the first death after)", covers,
            [=](const Values& y) { return share_band_check(zeros, S, recorded_law(y).zero); });
    v.check("distx.dat mean", covers, [=](const Values& y) {
        Recorded r = recorded_law(y);
        return mean_band_check(mean_record, r.mean, r.variance, S);
    });
    // The console's item per sample is its line of distx.dat.
    std::vector<long> items = console_items(run.console);
    EXPECT_EQ(std::vector<double>(items.begin(), items.end()), records) << "the console items are distx.dat's lines";
    v.run();
}

TEST(LifespanValidation, TypeOneAtMostTwoOffspring)
{
    // The cap cannot be reached: with a = 5 no lifetime is shorter than (2^-15)^(1/5) =
    // 0.125, so an individual born before T = 1.45 belongs to generation 11 at most, and
    // with at most two offspring the living (no one an ancestor of another) number at
    // most N0 2^11 = 20480.
    check_lifespan_averages({"lifespanmean a 5 m 1.4 T 1.45 N0 10", {5.0f, entered(0.2, 0.2, 0.6, 0.0), 10}, 1.45},
                            400000, {"p(0)", "T"});
}

TEST(LifespanValidation, TypeTwo)
{
    // Mean 55 at T: the cap of 30000 is out of reach in practice, and the check on the
    // recorded sizes shows that no sample met it. With a = 1 every lifetime is a multiple
    // of 2^-15, and so is every death time: T = 2.9 lies off that grid, where a death at
    // exactly T would end a sample before the last cell (whose time is T) is filled.
    check_lifespan_averages({"lifespanmean a 1 m 1.5 T 2.9 N0 5", {1.0f, entered(0.25, 0.25, 0.25, 0.25), 5}, 2.9},
                            300000, {"a", "p(0)", "p(1)", "p(2)", "T"});
}

TEST(LifespanValidation, TypeTwoManyThrees)
{
    // p(3) = 0.45 against p(4) = 0.05: a move of p(3) into p(4) changes the offspring mean
    // by a fifth of a percent, which the growth over T = 2.4 multiplies (T off the grid of
    // the death times, as above).
    check_lifespan_averages({"lifespanmean a 1 m 2.05 T 2.4 N0 5", {1.0f, entered(0.2, 0.1, 0.2, 0.45), 5}, 2.4},
                            200000, {"p(3)", "T"});
}

TEST(LifespanValidation, TypeThreeSubcritical)
{
    check_lifespan_averages({"lifespanmean a 0.5 m 0.9 T 2 N0 20", {0.5f, entered(0.4, 0.3, 0.3, 0.0), 20}, 2.0},
                            200000, {"p(0)", "p(1)"});
}

// The size of a broodpath path at t: the size on its last line before t (the first
// line, time 0, holds N0; a path that died out before t ends with a line of size 0).
double size_at(const Pairs& rows, double t)
{
    double size = rows.second.front();
    for (std::size_t j = 0; j < rows.first.size() && rows.first[j] < t; ++j)
        size = rows.second[j];
    return size;
}

struct BroodSet {
    const char* name;
    BroodProcess process;
    double T;
    double times[4]; // the times at which the paths' sizes are held against the mean, the last T
    // Hold the remaining lives given the ages: only with many individuals per path, as
    // the path's last event, after T, may remove one of them (see below).
    bool remaining_lives;
};

// The mean u of the remaining lives given the ages (see lifespanpath's validation): an
// individual aged x at T, born after 0, has its lifetime L from the law conditioned on
// L > x, whatever else happened before T (a child's childbirth age does not depend on
// L), so u = (L^a - x^a) / (1 - x^a) is uniform on the atoms above x.
Check remaining_given_ages(const std::vector<double>& ages, const std::vector<double>& lives, double a)
{
    constexpr double ATOMS = 32768.0;
    const double e = static_cast<double>(static_cast<float>(a));
    double observed = 0.0, expected = 0.0, variance = 0.0;
    for (std::size_t j = 0; j < ages.size(); ++j) {
        double below = std::pow(ages[j], e);
        double first = std::floor(ATOMS * below) + 1.0;
        double atoms = ATOMS - first + 1.0;
        double scale = 1.0 / (ATOMS * (1.0 - below));
        observed += (std::pow(lives[j], e) - below) / (1.0 - below);
        expected += ((first + ATOMS) / (2.0 * ATOMS) - below) / (1.0 - below);
        variance += (atoms * atoms - 1.0) / 12.0 * scale * scale;
    }
    return z_check(expected, observed, std::sqrt(variance));
}

void check_brood_paths(const BroodSet& set, int seeds, const std::vector<std::string>& required)
{
    const BroodProcess& x = set.process;
    std::vector<std::vector<double>> sizes(std::size(set.times));
    double largest = 0.0;
    std::vector<long> kinds(5, 0);
    long childbirths = 0;
    auto ages = std::make_shared<std::vector<double>>();
    auto lives = std::make_shared<std::vector<double>>();
    for (int i = 1; i <= seeds; ++i) {
        char seed[32];
        std::snprintf(seed, sizeof seed, "%d\n", validation_seed(i));
        RunResult run = run_dialogue("broodpath", law_answers(x.a, x.law, set.T, x.initial_size) + seed);
        Pairs rows = read_pairs(run.folder / "samplex.dat");
        std::vector<double> age = read_column(run.folder / "agex.dat", 0);
        std::vector<double> remaining = read_column(run.folder / "liferemainx.dat", 0);
        // Hundreds of paths: each run's folder goes as soon as its path is read.
        std::filesystem::remove_all(run.folder.parent_path());
        ASSERT_FALSE(rows.first.empty());
        ASSERT_EQ(age.size(), remaining.size());
        for (std::size_t j = 0; j < rows.first.size(); ++j) {
            largest = std::max(largest, rows.second[j]);
            // A death lowers the size by one; a childbirth of k children raises it by k.
            if (j > 0) {
                int change = static_cast<int>(rows.second[j] - rows.second[j - 1]);
                ASSERT_TRUE(change >= -1 && change <= 4) << "line " << j + 1;
                if (change >= 0) {
                    kinds[change] += 1;
                    childbirths += 1;
                }
            }
        }
        for (std::size_t j = 0; j < std::size(set.times); ++j)
            sizes[j].push_back(size_at(rows, set.times[j]));
        // The path ends with its first event at or after T, carried out: children born
        // then have negative ages and are left out; a death then takes one individual
        // alive at T out of the files.
        for (std::size_t j = 0; j < age.size(); ++j)
            if (age[j] >= 0.0) {
                ages->push_back(age[j]);
                lives->push_back(age[j] + remaining[j]);
            }
    }
    // A path stopped by the cap ends on a line above 30000.
    std::printf("[check] %s: largest size on any path %.0f (the cap stops a path above 30000); %ld childbirths, "
                "%zu individuals at T\n",
                set.name, largest, childbirths, ages->size());
    EXPECT_LE(largest, 30000.0);

    Validation v(set.name + std::string(", ") + std::to_string(seeds) + " seeds");
    declare(v, x.a, x.law, required, "BroodpathWholePaths", "BroodpathWholePaths");
    GridFunction fine = brood_mean(x, set.T + 0.01, FINE_STEP);
    GridFunction coarse = brood_mean(x, set.T + 0.01, 2 * FINE_STEP);
    const double horizon = set.T + 0.01;
    const std::int32_t N0 = x.initial_size;
    // The lifetime law's measures, formed once for each exponent tried.
    auto measures = std::make_shared<std::map<float, BroodMeasures>>();
    auto mean = std::make_shared<Memo<GridFunction>>([=](const Values& y) {
        AgeDependentProcess p = process_of(y, N0);
        auto found = measures->find(p.a);
        if (found == measures->end())
            found = measures->emplace(p.a, brood_measures(p.a, FINE_STEP)).first;
        return brood_mean({p.a, p.law, N0}, horizon, found->second);
    });
    for (std::size_t j = 0; j < std::size(set.times); ++j) {
        double t = set.times[j];
        double sum = 0.0, square = 0.0;
        for (double n : sizes[j]) {
            sum += n;
            square += n * n;
        }
        double average = sum / seeds;
        double variance = (square - seeds * average * average) / (seeds - 1);
        double halving = std::fabs(grid_value(coarse, t) - grid_value(fine, t));
        char name[192];
        std::snprintf(name, sizeof name, "size at t = %.1f (renewal step change %.1e)", t, halving);
        EXPECT_LT(halving, 0.05 * std::sqrt(variance / seeds)) << name;
        v.check(name, ALL_KEYS, [=](const Values& y) {
            return mean_band_check(average, grid_value((*mean)(y), t), variance, seeds);
        });
    }
    for (int k = 0; k <= 4; ++k) {
        std::vector<std::string> covers = k == 4 ? std::vector<std::string>{"p(0)", "p(1)", "p(2)", "p(3)"}
                                                 : std::vector<std::string>{"p(" + std::to_string(k) + ")"};
        long count = kinds[k];
        v.check("childbirths of " + std::to_string(k), covers, [=](const Values& y) {
            return share_band_check(count, childbirths, grid_branching_law(process_of(y, N0).law).p[k]);
        });
    }
    check_pair_shares(v, "childbirths", 'p', {0, 1, 2, 3}, kinds, [=](const Values& y) {
        BranchingLaw law = grid_branching_law(process_of(y, N0).law);
        return std::vector<double>(law.p, law.p + 5);
    });
    if (set.remaining_lives) {
        // The individual a last death removes is the first of those alive at T to die:
        // its u, missing from the sum, lies in [0, 1], so the sum may fall short of its
        // law by at most one per path.
        Check clean = remaining_given_ages(*ages, *lives, x.a);
        std::printf("[check] %s: the deaths after T move the sum of u by at most %d, %.2f standard errors\n",
                    set.name, seeds, seeds / clean.standard_error);
        EXPECT_LT(seeds / clean.standard_error, 0.5);
        v.check("remaining lives given the ages: mean of u", {"a"},
                [=](const Values& y) { return remaining_given_ages(*ages, *lives, y.at("a")); });
    }
    v.unseen("T, N0", "the sizes are held at times before T, from the first line N0; T is seen by "
                      "LifespanValidation.BroodpathInitialGeneration");
    v.unseen("the childbirth ages", "constants of the model, (0.15, 0.45] after a child's birth and 0.2 to 0.6 of "
                                    "an initial lifetime (none before 0.15): held fixed by the theory; moving each is "
                                    "a mutant, which BroodpathInitialGeneration's childbirth counts catch");
    v.unseen("the size limit 30000", "out of reach: no path passes 30000 (above)");
    v.run();
}

TEST(LifespanValidation, BroodpathTypeOne)
{
    check_brood_paths({"broodpath a 2 m 1.95 T 2 N0 5", {2.0f, entered(0.1, 0.2, 0.35, 0.3), 5}, 2.0,
                       {0.4, 0.8, 1.2, 2.0}, false},
                      600, {});
}

TEST(LifespanValidation, BroodpathTypeThree)
{
    // Lifetimes crowded towards 0: many children die before their childbirth age, and
    // initial individuals shorter-lived than 0.25 never give birth.
    check_brood_paths({"broodpath a 0.7 m 2.05 T 3 N0 10", {0.7f, entered(0.1, 0.2, 0.25, 0.4), 10}, 3.0,
                       {0.5, 1.0, 2.0, 3.0}, false},
                      800, {});
}

TEST(LifespanValidation, BroodpathWholePaths)
{
    // 260 paths from 400: three million childbirths, and as many individuals at T whose
    // remaining lives show the lifetime law; p(4) = 0.02 small, so that a move of any
    // other p(k) into p(4) shows in the childbirths of 4, and 1% of p(0) into p(3),
    // 0.0015, shows in their counts by 8 standard errors.
    check_brood_paths({"broodpath a 2 m 1.82 T 2 N0 400", {2.0f, entered(0.15, 0.2, 0.35, 0.28), 400}, 2.0,
                       {0.4, 0.8, 1.2, 2.0}, true},
                      260, {"a", "p(0)", "p(1)", "p(2)", "p(3)"});
}

} // namespace

namespace {

TEST(LifespanValidation, BroodpathInitialGeneration)
{
    // Over a short T the initial generation shows its own rules. An initial individual
    // is alive at T, with the age T exactly (a child is born at 0.15 or later), when its
    // lifetime is at least T; it gives birth at C = V L, V uniform on (0.2, 0.6], unless
    // C < 0.15; a child gives birth 0.15 to 0.45 after its own birth, so no childbirth
    // before 0.3 is a child's. So over all paths the count of ages T is binomial with
    // N0 (1 - G(T)) per path, and the count of childbirths before t <= 0.3 binomial with
    // N0 H_0(t) (brood_initial_measure). 160 paths from 10000 over T = 0.35: 1.6 million
    // initial individuals.
    const BroodProcess x{2.0f, entered(0.15, 0.2, 0.35, 0.28), 10000};
    const double T = 0.35;
    const int paths = 160;
    long alive = 0, before_02 = 0, before_03 = 0;
    double largest = 0.0;
    for (int i = 1; i <= paths; ++i) {
        char seed[32];
        std::snprintf(seed, sizeof seed, "%d\n", validation_seed(i));
        RunResult run = run_dialogue("broodpath", law_answers(x.a, x.law, T, x.initial_size) + seed);
        Pairs rows = read_pairs(run.folder / "samplex.dat");
        std::vector<double> age = read_column(run.folder / "agex.dat", 0);
        std::filesystem::remove_all(run.folder.parent_path());
        for (std::size_t j = 1; j < rows.first.size(); ++j) {
            largest = std::max(largest, rows.second[j]);
            if (rows.second[j] >= rows.second[j - 1]) {
                before_02 += rows.first[j] < 0.2;
                before_03 += rows.first[j] < 0.3;
            }
        }
        for (double y : age)
            alive += y >= static_cast<double>(static_cast<float>(T)) - 0.0005;
    }
    const long initial = static_cast<long>(x.initial_size) * paths;
    // The path's last event, after T, is carried out: a death then takes one individual
    // alive at T out of agex.dat, at most one per path.
    double spread = std::sqrt(initial * 0.25);
    std::printf("[check] broodpath initial generation: largest size %.0f (the cap stops a path above 30000); the "
                "deaths after T move the count of ages T by at most %d, %.2f standard errors or less\n",
                largest, paths, paths / spread);
    EXPECT_LE(largest, 30000.0);
    Validation v("broodpath a 2 T 0.35 N0 10000, the initial generation");
    v.parameter("a", x.a);
    v.parameter("T", T);
    constexpr double STEP = 1.0 / 4000;
    auto initial_by = [=](const Values& y, double t) {
        GridMeasure H = brood_initial_measure(realised_lifetime_law(static_cast<float>(y.at("a"))), STEP);
        double sum = 0.0;
        for (std::size_t c = 1; c < H.increments.size() && static_cast<double>(c) * STEP <= t + 1e-12; ++c)
            sum += H.increments[c];
        return sum;
    };
    v.check("initial individuals alive at T (age T)", {"a", "T"}, [=](const Values& y) {
        LifetimeLaw law = realised_lifetime_law(static_cast<float>(y.at("a")));
        return share_band_check(alive, initial, lifetime_survival(law, static_cast<double>(static_cast<float>(y.at("T")))));
    });
    v.check("initial childbirths before 0.2", {"a"},
            [=](const Values& y) { return share_band_check(before_02, initial, initial_by(y, 0.2)); });
    v.check("initial childbirths before 0.3", {"a"},
            [=](const Values& y) { return share_band_check(before_03, initial, initial_by(y, 0.3)); });
    v.unseen("p(0), p(1), p(2), p(3)", "the offspring law is left to LifespanValidation.BroodpathWholePaths");
    v.unseen("N0", "the count of initial individuals, exact");
    v.unseen("the childbirth ages", "constants of the model held fixed by the theory: the counts before 0.2 and "
                                    "0.3 see a move of each (the mutants)");
    v.run();
}

} // namespace
