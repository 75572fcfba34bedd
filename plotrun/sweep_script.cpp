#include "sweep_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/epidemic.h"
#include "script_numbers.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

// The exact outbreak is solved over every state (n, M), a table of about N^2 entries:
// above this N it takes too much memory for a picture.
constexpr int LARGEST_OUTBREAK = 1000;
// markovdieout's tail past T needs the law of the size at T, solved on the sizes up to
// this; it covers initial sizes well below it.
constexpr int SIZE_LAW_STATES = 200;
constexpr int LARGEST_BRANCHING_START = 100;
// Its forward equations take about 400 lambda T steps over those sizes; past this
// lambda T a point would cost seconds, and the picture goes without the theory.
constexpr double LONGEST_SIZE_LAW = 50.0;

constexpr const char* COLOURS[] = {"#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d68910", "#17a2b8", "#6d4c41",
                                   "#e84393"};

// How an answer is named on an axis and in a legend.
struct AnswerName {
    const char* label;
    const char* words;
    const char* symbol;
};

constexpr AnswerName NAMES[] = {
    {"Carrying capacity", "carrying capacity K", "K"},
    {"Birth rate", "birth rate λ", "λ"},
    {"Death rate", "death rate μ", "μ"},
    {"Rate of an exponential life time", "rate of the exponential life time λ", "λ"},
    {"Exponent of life time dist.", "exponent of the life time a", "a"},
    {"Time to be simulated", "time T", "T"},
    {"Time to be observed", "time T", "T"},
    {"Initial size of the process", "initial size n_0", "n_0"},
    {"Initial population size", "initial size N_0", "N_0"},
    {"Total population size", "population size N", "N"},
    {"Limited size for a birth and death process", "size limit L", "L"},
    {"Size limited to a CBP", "size limit L", "L"},
    {"Samples", "samples S", "S"},
    {"Random number seed", "seed", "seed"},
};

// outbreakfate's rates are the epidemic's: b infects, d removes.
constexpr AnswerName OUTBREAK_NAMES[] = {
    {"Birth rate", "infection rate b", "b"},
    {"Death rate", "death rate d", "d"},
    {"Initial size of the process", "initially infected n_0", "n_0"},
};

AnswerName name_of(const SweepTable& table, std::size_t answer)
{
    std::string label = table.program->answers[answer];
    if (std::string(table.program->name) == "outbreakfate")
        for (const AnswerName& name : OUTBREAK_NAMES)
            if (label == name.label)
                return name;
    for (const AnswerName& name : NAMES)
        if (label == name.label)
            return name;
    // The probabilities of an offspring law are named by their own labels, "p(0)"; the
    // Markov programs' law has a p(4), the age-dependent programs' law has none.
    const char* label_text = table.program->answers[answer];
    static constexpr const char* PROBABILITY_WORDS[] = {"probability p(0)", "probability p(1)", "probability p(2)",
                                                        "probability p(3)", "probability q(0)", "probability q(1)",
                                                        "probability q(2)", "probability q(3)"};
    int digit = label.size() == 4 ? label[2] - '0' : -1;
    if (digit >= 0 && digit <= 3 && (label[0] == 'p' || label[0] == 'q'))
        return {label_text, PROBABILITY_WORDS[(label[0] == 'q' ? 4 : 0) + digit], label_text};
    return {label_text, label_text, label_text};
}

bool is(const SweepTable& table, const char* program)
{
    return std::string(table.program->name) == program;
}

double answer(const SweepTable& table, const SweepRow& row, const char* label)
{
    for (std::size_t k = 0; k < table.program->answers.size(); ++k)
        if (std::string(table.program->answers[k]) == label)
            return row.answers[k];
    return 0.0;
}

// The Markov programs' law: p(0), p(2), p(3) asked, p(1) = 0 and p(4) what remains.
BranchingLaw markov_law(const SweepTable& table, const SweepRow& row)
{
    BranchingLaw law{};
    law.p[0] = answer(table, row, "p(0)");
    law.p[2] = answer(table, row, "p(2)");
    law.p[3] = answer(table, row, "p(3)");
    law.p[4] = 1.0 - law.p[0] - law.p[2] - law.p[3];
    return law;
}

// The headline value the theory gives for the answers of `row`, or NaN where it has none.
double theory_value(const SweepTable& table, const SweepRow& row, Theory theory)
{
    const double none = std::nan("");
    if (theory == Theory::none)
        return none;
    double samples = answer(table, row, "Samples");
    if (is(table, "outbreakfate")) {
        int N = static_cast<int>(answer(table, row, "Total population size"));
        int n0 = static_cast<int>(answer(table, row, "Initial size of the process"));
        if (N > LARGEST_OUTBREAK || n0 < 0 || N < 1)
            return none;
        OutbreakFate fate =
            outbreak_fate(answer(table, row, "Birth rate"), answer(table, row, "Death rate"), n0, N, false);
        switch (theory) {
        case Theory::extinction_probability:
            return fate.extinction_probability;
        case Theory::extinction_count:
            return samples * fate.extinction_probability;
        case Theory::extinction_mean_time:
            return fate.extinction_probability > 0.0 ? fate.extinction_mean_time : none;
        case Theory::epidemic_probability:
            return fate.epidemic_probability;
        case Theory::epidemic_count:
            return samples * fate.epidemic_probability;
        case Theory::epidemic_mean_time:
            return fate.epidemic_probability > 0.0 ? fate.epidemic_mean_time : none;
        default:
            return none;
        }
    }
    if (is(table, "markovlimit") || is(table, "markovmean")) {
        // The Markov branching process at T: P(n(T) = 0) = F(T)^N0 and E n(T) =
        // N0 e^((m - 1) lambda T); the samples alive hold all of the mean.
        double T = answer(table, row, "Time to be observed");
        double lambda = answer(table, row, "Rate of an exponential life time");
        int N0 = static_cast<int>(answer(table, row, "Initial population size"));
        BranchingLaw law = markov_law(table, row);
        double mean = branching_mean(N0, lambda, branching_law_mean(law), T);
        if (theory == Theory::mean_size)
            return mean;
        double alive = 1.0 - branching_extinct_by(law, lambda, N0, T).value;
        switch (theory) {
        case Theory::survival_probability:
            return alive;
        case Theory::survivor_count:
            return samples * alive;
        case Theory::survivor_mean_size:
            return alive > 0.0 ? mean / alive : none;
        default:
            return none;
        }
    }
    if (theory != Theory::extinction_probability && theory != Theory::extinction_count)
        return none;
    // The dieout programs follow a sample alive at T to its next event: the share they
    // record is the extinction by T and, for a sample of size 1 at T, that next event
    // being a death without offspring.
    double probability = none;
    if (is(table, "gainlossdieout")) {
        double T = answer(table, row, "Time to be simulated");
        int n0 = static_cast<int>(answer(table, row, "Initial size of the process"));
        BirthDeath process{answer(table, row, "Birth rate"), answer(table, row, "Death rate")};
        if (T > 0.0 && n0 >= 1)
            probability = birth_death_recorded_extinction(process, n0, T, INFINITY);
    } else if (is(table, "markovdieout")) {
        double T = answer(table, row, "Time to be observed");
        double lambda = answer(table, row, "Rate of an exponential life time");
        int N0 = static_cast<int>(answer(table, row, "Initial population size"));
        if (T > 0.0 && lambda > 0.0 && lambda * T <= LONGEST_SIZE_LAW && N0 >= 1 && N0 <= LARGEST_BRANCHING_START) {
            BranchingLaw law = markov_law(table, row);
            SizeLaw at_T = branching_size_law(law, lambda, N0, T, SIZE_LAW_STATES);
            probability = branching_recorded_extinction(law, lambda, N0, T, at_T, INFINITY);
        }
    }
    return theory == Theory::extinction_count ? samples * probability : probability;
}

std::string theory_legend(const SweepTable& table, Theory theory)
{
    bool outbreak = is(table, "outbreakfate");
    // A sample alive at T is followed to its next event, so the share is of the
    // extinctions by T or at that event.
    std::string probability = "exact probability of extinction by T or at the next event";
    switch (theory) {
    case Theory::extinction_probability:
        return outbreak ? "exact extinction probability" : probability;
    case Theory::extinction_count:
        return "S × the " + (outbreak ? std::string("exact extinction probability") : probability);
    case Theory::epidemic_probability:
        return "exact epidemic probability";
    case Theory::epidemic_count:
        return "S × the exact epidemic probability";
    case Theory::extinction_mean_time:
        return "exact mean time of the samples that die out";
    case Theory::epidemic_mean_time:
        return "exact mean time of the samples that end in an epidemic";
    case Theory::survival_probability:
        return "exact probability of survival to T";
    case Theory::survivor_count:
        return "S × the exact probability of survival to T";
    case Theory::survivor_mean_size:
        return "exact mean size at T of the samples alive, N_0 e^{(m-1)λT} / P(alive)";
    case Theory::mean_size:
        return "exact mean size N_0 e^{(m-1)λT}";
    case Theory::none:
        break;
    }
    return "";
}

// The runs of one point: the values of the runs that share its answers but the seed.
struct Point {
    std::vector<double> values;
    const SweepRow* row = nullptr; // one of them, for the theory
};

double mean_of(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

// The standard error of the mean, from the sample variance; 0 for a single run.
double standard_error(const std::vector<double>& values)
{
    std::size_t n = values.size();
    if (n < 2)
        return 0.0;
    double mean = mean_of(values);
    double squares = 0.0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    return std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
}

std::string runs_text(std::size_t n)
{
    return std::to_string(n) + " run" + (n == 1 ? "" : "s");
}

} // namespace

std::string sweep_script(const SweepTable& table, const SweepLayout& layout, std::size_t headline,
                         const PictureNames& names)
{
    const Headline& shown_value = table.headlines[headline];
    std::size_t seed = table.program->answers.size() - 1;
    std::size_t x = static_cast<std::size_t>(layout.x);

    // The points by curve and by x; a run whose program failed, or with no value for
    // this headline (a mean over no samples), is left out.
    std::map<double, std::map<double, Point>> curves;
    std::size_t failed = 0, empty = 0;
    for (const SweepRow& row : table.rows) {
        if (row.status != 0) {
            ++failed;
            continue;
        }
        if (!row.present[headline]) {
            ++empty;
            continue;
        }
        double curve = layout.curves >= 0 ? row.answers[static_cast<std::size_t>(layout.curves)] : 0.0;
        Point& point = curves[curve][row.answers[x]];
        point.values.push_back(row.values[headline]);
        if (point.row == nullptr)
            point.row = &row;
    }
    bool repeated = false;
    for (const auto& [curve, points] : curves)
        for (const auto& [at, point] : points)
            repeated = repeated || point.values.size() > 1;

    AnswerName along = name_of(table, x);
    std::string blocks, series;
    int key_lines = 0;
    auto add_series = [&](const std::string& element) {
        series += (series.empty() ? "" : ", \\\n     ") + element;
        key_lines += element.find(" title \"") != std::string::npos ? 1 : 0;
    };
    double low = 0.0, top = 0.0, left = INFINITY, right = -INFINITY;
    int index = 0;
    for (const auto& [curve, points] : curves) {
        std::string colour = COLOURS[index % std::size(COLOURS)];
        std::string number = std::to_string(++index);
        std::string which = layout.curves >= 0
                                ? std::string(name_of(table, static_cast<std::size_t>(layout.curves)).symbol) +
                                      " = " + shown(curve) + ": "
                                : "";
        std::string runs = "$runs" + number, means = "$mean" + number, exact = "$theory" + number;
        blocks += runs.substr(0) + " << EOD\n";
        for (const auto& [at, point] : points)
            for (double value : point.values)
                blocks += datum(at) + " " + datum(value) + "\n";
        blocks += "EOD\n" + means + " << EOD\n";
        for (const auto& [at, point] : points) {
            double mean = mean_of(point.values);
            double error = standard_error(point.values);
            blocks += datum(at) + " " + datum(mean) + " " + datum(error) + " " +
                      std::to_string(point.values.size()) + "\n";
            for (double value : point.values) {
                low = std::min(low, value);
                top = std::max(top, value);
            }
            left = std::min(left, at);
            right = std::max(right, at);
        }
        blocks += "EOD\n";
        if (repeated) {
            // With several curves the runs' marks go without a legend line of their own.
            add_series(runs + " using 1:2 with points pt 1 ps 0.7 lc rgb \"" + colour + "\" " +
                       (layout.curves >= 0 ? std::string("notitle") : std::string("title \"each run\"")));
            add_series(means + " using 1:2:3 with yerrorlines lw 2 pt 7 ps 1 lc rgb \"" + colour + "\" title \"" +
                       which + "mean of the runs at each " + along.symbol + " ± one standard error\"");
        } else {
            add_series(means + " using 1:2 with linespoints lw 2 pt 7 ps 1 lc rgb \"" + colour + "\" title \"" +
                       which + "the run at each " + along.symbol + "\"");
        }
        std::string theory;
        for (const auto& [at, point] : points) {
            double value = theory_value(table, *point.row, shown_value.theory);
            if (!std::isfinite(value))
                continue;
            theory += datum(at) + " " + datum(value) + "\n";
            low = std::min(low, value);
            top = std::max(top, value);
        }
        if (!theory.empty()) {
            blocks += exact + " << EOD\n" + theory + "EOD\n";
            // A single curve's theory stands out in red; several keep their curve's colour.
            std::string theory_colour = layout.curves >= 0 ? colour : "#c0392b";
            add_series(exact + " using 1:2 with linespoints dt 2 lw 2 pt 6 ps 1.3 lc rgb \"" + theory_colour +
                       "\" title \"" +
                       which + theory_legend(table, shown_value.theory) + "\"");
        }
    }

    std::size_t left_out = failed + empty;
    std::string note = left_out == 0 ? "all " + runs_text(table.rows.size()) + " drawn"
                                     : std::to_string(left_out) + " of the " + runs_text(table.rows.size()) +
                                           " left out:";
    if (failed > 0)
        note += " " + std::to_string(failed) + " failed";
    if (empty > 0)
        note += std::string(failed > 0 ? "," : "") + " " + std::to_string(empty) + " without this value";

    // The answers that hold still, for the title.
    std::string fixed;
    for (std::size_t k = 0; k < table.program->answers.size(); ++k) {
        if (static_cast<int>(k) == layout.x || static_cast<int>(k) == layout.curves || (k == seed && layout.seeds_vary))
            continue;
        fixed += (fixed.empty() ? "" : ", ") + std::string(name_of(table, k).symbol) + " = " +
                 shown(table.rows.front().answers[k]);
    }
    if (layout.seeds_vary)
        fixed += std::string(fixed.empty() ? "" : ", ") + "the seeds varied";

    std::string settings = "set grid\n";
    settings += "set title \"" + std::string(table.program->name) + ": " + shown_value.what + " against the " +
                along.words + "\\n" + fixed + "\"\n";
    settings += "set xlabel \"" + std::string(along.words) + "\"\n";
    settings += "set ylabel \"" + std::string(shown_value.what) + "\"\n";
    settings += "set key below left Left reverse nobox samplen 3 maxcols 1\n";
    if (curves.empty()) {
        settings += "unset xtics\nunset ytics\nset xrange [0:1]\nset yrange [0:1]\n";
        settings += "set label 1 \"no run has this value\" at graph 0.5, 0.5 center\n";
        series = "2 notitle";
    } else {
        double pad = right > left ? (right - left) * 0.04 : std::max(1.0, std::fabs(left) * 0.05);
        settings += "set xrange [" + datum(left - pad) + ":" + datum(right + pad) + "]\n";
        double span = top > low ? top - low : std::max(1.0, std::fabs(top));
        settings += "set yrange [" + datum(low - (low < 0.0 ? 0.05 * span : 0.0)) + ":" + datum(top + 0.08 * span) +
                    "]\n";
    }
    add_series("keyentry with points pt 1 ps 0 lc rgb \"white\" title \"" + note + "\"");

    // The legend goes below the graph, which keeps its height whatever the legend's.
    std::string size = "960," + std::to_string(520 + 22 * key_lines);
    settings += "set bmargin " + std::to_string(key_lines + 5) + "\n";
    return "set encoding utf8\n" + blocks + settings + "set terminal pngcairo size " + size +
           " enhanced font \"DejaVu Sans,12\"\n" + "set output \"" + names.png + "\"\nplot " + series + "\n" +
           "set terminal svg size " + size + " dynamic enhanced font \"DejaVu Sans,12\"\n" +
           "set output \"" + names.svg + "\"\n" + "replot\n" + "unset output\n";
}
