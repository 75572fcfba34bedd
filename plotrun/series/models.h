#pragma once
// The one place that names the suite's programs: the binding of each to the model of the
// theory library its pictures are held against. Everything else about a program (its
// answers, files, shapes, title, headlines) comes from its description; what stays here
// is which formulas of the theory give its curves, its exact laws and its sweeps' exact
// values. A program without a binding is drawn all the same, its pictures saying that
// the theory has none of it. Beside it, the binding of each sweep headline column to the value
// of the theory it is held against (the column's words and kind are its description's).

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "run_files.h"
#include "run_report.h"
#include "sweep_table.h"

namespace plot {

using Points = std::vector<std::pair<double, double>>;

// The expected size on a path, or the mean on a grid, with its variance where the
// theory has it, from 0 to `end`.
struct Expected {
    Points mean;
    std::vector<double> variance; // at the points of `mean`; empty where unknown
    std::string legend;
    std::string none; // why there is no curve, when `mean` is empty
    std::string no_variance; // why there is no band, when `variance` is empty
};

// The exact distribution function of the recorded ending times, from 0 to `end`, with
// its legend; empty with a note where the theory has none or it costs too much.
struct Exact {
    Points points;
    std::string legend;
    std::vector<std::string> notes;
    bool level = false; // a final share, the same at every t, whose band is of that share
};

// Bins of a histogram: `low` is where the first starts, all `width` wide.
struct Bins {
    double low;
    double width;
    int count;
};

// What the theory expects in each bin of a histogram.
struct BinTheory {
    std::vector<double> expected; // per bin; NaN where the theory has no value
    std::vector<double> mass;     // per bin, the probability of one sample's falling in it
    std::string label;
    std::vector<std::string> notes;
};

// The theory's value of a sweep's headline at a run's answers, or why there is none.
struct TheoryValue {
    double value = NAN;
    std::string none; // empty when the value is there, or the headline has no theory at all
};

// An answer's symbol and words where a model names it otherwise than the suite does.
struct AnswerWords {
    const char* key;
    const char* symbol;
    const char* words;
};

struct Model {
    const char* program; // "" for a program bound to no model
    const char* what;    // what its pictures show: "a path of the simple birth process"
    // The expected size over time (a path) or the mean (`average`, a grid average).
    Expected (*expected)(const Run& run, double end, bool average) = nullptr;
    const char* no_expected = ""; // the note where `expected` is none ("" for none)
    // The mean of the samples alive (caveragex.dat).
    Expected (*alive)(const Run& run, double end) = nullptr;
    // The exact law of the times of one ending (extinction, or an epidemic).
    Exact (*ending)(const Run& run, double end, bool epidemic) = nullptr;
    // The exact law, or the expected profile, of a histogram's values.
    BinTheory (*bins)(const Run& run, const DataTable& table, const Bins& bins) = nullptr;
    const char* no_sizes = "";     // the note where `bins` is none, for a histogram of sizes
    const char* no_lifetimes = ""; // and for one of ages or remaining lifetimes
    // The exact value of a sweep's headline, and the words of its mean size at T.
    TheoryValue (*headline)(const SweepTable& table, const SweepRow& row, Theory theory) = nullptr;
    const char* mean_at_T = "";
    std::span<const AnswerWords> names = {};
};

// The binding of `program`; one with no theory at all for a program it does not name.
const Model& model_of(const ProgramDescription& program);

// Which value of the theory a sweep's headline column is held against, by the column's
// name (its words and kind are the description's); none for a column the theory has no
// value for.
Theory theory_of_column(const std::string& column);

// The rules, with the theory they draw on (run_pictures.cpp, sweep_pictures.cpp).
Expected pure_birth_expected(const Run& run, double end, bool average);
Expected birth_death_expected(const Run& run, double end, bool average);
Expected logistic_expected(const Run& run, double end, bool average);
Expected branching_expected(const Run& run, double end, bool average);
Expected age_dependent_expected(const Run& run, double end, bool average);
Expected brood_expected(const Run& run, double end, bool average);
Expected twolaw_expected(const Run& run, double end, bool average);
Expected twolaw_alive_expected(const Run& run, double end);
Exact birth_death_ending(const Run& run, double end, bool epidemic);
Exact branching_ending(const Run& run, double end, bool epidemic);
Exact outbreak_ending(const Run& run, double end, bool epidemic);
BinTheory branching_size_bins(const Run& run, const DataTable& table, const Bins& bins);
BinTheory twolaw_size_bins(const Run& run, const DataTable& table, const Bins& bins);
BinTheory age_profile_bins(const Run& run, const DataTable& table, const Bins& bins);
TheoryValue outbreak_headline(const SweepTable& table, const SweepRow& row, Theory theory);
TheoryValue branching_at_T_headline(const SweepTable& table, const SweepRow& row, Theory theory);
TheoryValue birth_death_dieout_headline(const SweepTable& table, const SweepRow& row, Theory theory);
TheoryValue branching_dieout_headline(const SweepTable& table, const SweepRow& row, Theory theory);
TheoryValue age_dependent_headline(const SweepTable& table, const SweepRow& row, Theory theory);

} // namespace plot
