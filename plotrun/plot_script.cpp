/*
 * Builds, as one string, the gnuplot script that draws one result file with the theory beside it.
 * plot_script picks a drawer by the shape of the file; the drawer adds data blocks, settings and
 * plot elements to a shared Script, and plot_script then joins these in the order gnuplot needs.
 * Paths and averages are read by gnuplot from the result file itself, while distributions,
 * histograms and theory curves are computed here and written in as numbers. A drawer has to add
 * its series before it sets the y range, because the room kept for the legend depends on how many
 * legend lines have been counted by then.
 */
#include "plot_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/age_dependent.h"
#include "theory/epidemic.h"
#include "theory/twolaw.h"
#include "script_numbers.h"

// The formulas of the theory, by their own names.
using namespace theory;


namespace {

using Points = std::vector<std::pair<double, double>>;

// The points of the theory's curves, and of the empirical distribution functions'
// horizon.
constexpr int CURVE_POINTS = 300;
// The exact size law is solved on the states up to the largest size seen, but no
// further than this work allows (the forward equations cost about lambda T largest^2).
constexpr double SIZE_LAW_WORK = 2.5e6;
// The legend sits in a band left free above the highest value, so that it hides no
// series: each of its lines takes this share of the y range.
constexpr double KEY_LINE = 0.075;

std::string shown_int(double value)
{
    // The value is printed with no decimals and no exponent, so a count of 1000000 reads as
    // 1000000; snprintf cuts off a text that would not fit the 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

double value_of(const RunReport& run, const char* label)
{
    return run_value(run, label);
}

bool is(const RunReport& run, const char* name)
{
    // One side is made a std::string so that == compares the characters; between two char pointers
    // it would compare addresses.
    return std::string(run.program->name) == name;
}

// The Markov branching law from the answers p(0), p(2), p(3) (p(1) is 0 and p(4) what
// remains), or the age-dependent one from p(0) to p(3); `letter` picks twolawmean's q.
BranchingLaw law_of(const RunReport& run, char letter = 'p')
{
    // The remainder starts at 1 and loses p(0) to p(3) in turn: 0.2, 0, 0.5 and 0.2 leave about
    // 0.1 for p(4). The five entries therefore add up to 1 apart from rounding, and a p(4) that
    // should be 0 can come out near 1e-17.
    BranchingLaw law{};
    double rest = 1.0;
    for (int k = 0; k <= 3; ++k) {
        std::string label = std::string(1, letter) + "(" + std::to_string(k) + ")";
        // The Markov reports list p(1) as 0; the age-dependent programs ask for it.
        law.p[k] = run_value(run, label, 0.0);
        rest = rest - law.p[k];
    }
    law.p[4] = rest;
    return law;
}

std::string law_text(const BranchingLaw& law, char letter)
{
    // Rounding to nine decimals hides what the subtraction in law_of leaves behind, so
    // 0.09999999999999998 is shown as 0.1. This touches the title alone; the theory gets the
    // unrounded law.
    std::string text = std::string(1, letter) + " = (";
    for (int k = 0; k <= 4; ++k)
        text += shown(std::round(law.p[k] * 1e9) / 1e9) + (k < 4 ? ", " : ")");
    return text;
}

double mean_offspring(const RunReport& run, char letter = 'p')
{
    return branching_law_mean(law_of(run, letter));
}

// Whether the offspring mean is exactly 1, as markovscaled decides its normalisation.
// The report shows it to three decimals, so from the report "1.000" counts as 1.
bool critical(const RunReport& run)
{
    double m = mean_offspring(run);
    // From the rounded report 0.9996 counts as 1 and 0.9994 does not. With exact answers there is
    // no tolerance: the computed double must equal 1. A true result makes draw_path leave out the
    // line for the mean.
    return run.exact ? m == 1.0 : std::fabs(m - 1.0) < 0.0005;
}

std::string source_note(const RunReport& run)
{
    // The legends put this after ", from ", so it has to read as a noun phrase.
    return run.exact ? "the exact answers of answers.txt" : "the report's rounded values";
}

// One symbol and value per answer of the program, the seed last, for the title.
std::string parameters(const RunReport& run)
{
    struct Symbol {
        // This is compared character by character with the program's answer labels; an answer
        // whose label has no entry is left out of the title without notice.
        const char* label;
        // The symbol is gnuplot enhanced text, in which "n_0" draws the 0 as a subscript. The
        // Greek letters are UTF-8 and rely on the encoding line at the start of the script.
        const char* symbol;
    };
    static constexpr Symbol SYMBOLS[] = {
        {"Carrying capacity", "K"},
        {"Birth rate", "λ"},
        {"Death rate", "μ"},
        {"Rate of an exponential life time", "λ"},
        {"Exponent of life time dist.", "a"},
        {"Time to be simulated", "T"},
        {"Time to be observed", "T"},
        {"Initial size of the process", "n_0"},
        {"Initial population size", "N_0"},
        {"Total population size", "N"},
        {"Limited size for a birth and death process", "L"},
        {"Size limited to a CBP", "L"},
        {"Samples", "S"},
        {"Random number seed", "seed"},
    };
    std::string text;
    // A law has several labels but is printed whole, so p is written at its first label and q at
    // q(0). The remaining labels of a law leave the item empty and add nothing to the title.
    bool law_done = false;
    for (const char* label : run.program->answers) {
        std::string name = label;
        std::string item;
        // This recognises labels of the form "p(0)": four characters with the bracket second. The
        // digit is then name[2].
        if (name.size() == 4 && name[1] == '(') {
            if (name[0] == 'p' && !law_done) {
                item = law_text(law_of(run, 'p'), 'p');
                law_done = true;
            } else if (name[0] == 'q' && name[2] == '0') {
                item = law_text(law_of(run, 'q'), 'q');
            }
        } else {
            for (const Symbol& symbol : SYMBOLS)
                if (name == symbol.label)
                    item = std::string(symbol.symbol) + " = " + shown(value_of(run, label));
        }
        // The separator goes in front of an item once there is text before it, so skipped answers
        // leave no stray commas.
        if (!item.empty())
            text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

const char* model_of(const RunReport& run)
{
    // These phrases title the paths and averages; ending times and histograms choose their own
    // wording from the file and the program.
    struct Model {
        const char* program;
        const char* model;
    };
    static constexpr Model MODELS[] = {
        {"yulepath", "a path of the simple birth process"},
        {"gainlosspath", "a path of the linear birth–death process"},
        {"logisticpath", "a path of the birth process with carrying capacity"},
        {"outbreakpath", "a path of the density-dependent epidemic"},
        {"gainlossdieout", "extinction times of the linear birth–death process"},
        {"outbreakfate", "epidemic or extinction of the density-dependent process"},
        {"markovpath", "a path of the Markov branching process"},
        {"markovmean", "the mean size of the Markov branching process"},
        {"markovdieout", "extinction times of the Markov branching process"},
        {"markovlimit", "the size at T of the Markov branching process"},
        {"markovscaled", "a normalised path of the Markov branching process"},
        {"twolawmean", "branching with two offspring laws switched at K"},
        {"lifespanpath", "a path of the age-dependent branching process"},
        {"lifespanmean", "the age-dependent branching process over many samples"},
        {"broodpath", "a path of the branching process with childbirth times"},
    };
    for (const Model& model : MODELS)
        if (is(run, model.program))
            return model.model;
    // For a program not in the table the title has nothing between the colon after the program's
    // name and the line of parameters.
    return "";
}

// The script is built in order: the data blocks, the settings, the plot command, and
// the two pictures.
struct Script {
    // Named data blocks, which gnuplot must have read before the plot command that refers to them.
    std::string blocks;
    std::string settings;
    std::vector<std::string> series; // the elements of the plot command
    // set_y_range reads this count, so a series added after that call gets no room in the legend's
    // band.
    int key_lines = 0;                // the legend's lines
};

void add_block(Script& script, const char* name, const Points& points)
{
    // This opens a gnuplot here-document that runs to a line holding just EOD. The rows are
    // numbers, so none can end it early. The name is given without its dollar sign and must differ
    // from the script's other blocks, as a second definition replaces the first.
    script.blocks += std::string("$") + name + " << EOD\n";
    for (const auto& [x, y] : points)
        script.blocks += datum(x) + " " + datum(y) + "\n";
    script.blocks += "EOD\n";
}

void add_boxes(Script& script, const char* name, const std::vector<std::pair<double, double>>& centres_counts,
               const std::vector<double>& widths)
{
    // The third column is the box width that "using 1:2:3 with boxes" reads. Rows are counted by
    // the centres, so `widths` needs at least as many entries.
    script.blocks += std::string("$") + name + " << EOD\n";
    for (std::size_t i = 0; i < centres_counts.size(); ++i)
        script.blocks += datum(centres_counts[i].first) + " " + datum(centres_counts[i].second) + " " +
                         datum(widths[i]) + "\n";
    script.blocks += "EOD\n";
}

// One element of the plot command; its legend may run over several lines.
void add_series(Script& script, const std::string& element, int key_lines = 1)
{
    // gnuplot draws the elements in the order given, so the theory, added after the samples, lies
    // on top of them. An element without a title must pass 0 legend lines, or the y range keeps
    // empty room for it.
    script.series.push_back(element);
    script.key_lines += key_lines;
}

void set(Script& script, const std::string& line)
{
    script.settings += line + "\n";
}

void set_range(Script& script, char axis, double low, double high)
{
    // A range of no width cannot be plotted, so it is widened on both sides by 5% of the value and
    // at least 1: 40 to 40 becomes 38 to 42, and 0 to 0 becomes -1 to 1.
    if (!(high > low)) {
        double pad = std::max(1.0, std::fabs(low) * 0.05);
        low -= pad;
        high += pad;
    }
    set(script, std::string("set ") + axis + "range [" + datum(low) + ":" + datum(high) + "]");
}

// The y range from `low` to above `top`, with room for the legend at the top.
void set_y_range(Script& script, double low, double top)
{
    // A flat series at `low` still gets a range one unit high, which keeps the division below from
    // giving an empty one.
    if (!(top > low))
        top = low + 1.0;
    // The legend's band and a small margin are shares of the whole range.
    double free = std::min(0.8, KEY_LINE * script.key_lines + 0.04);
    // Two legend lines take 0.19 of the height, so data from 0 to 81 get a range up to 81 / 0.81 =
    // 100. The cap of 0.8, reached from eleven lines on, keeps the divisor at 0.2 or more; without
    // it many lines would bring it to zero or below.
    set_range(script, 'y', low, low + (top - low) / (1.0 - free));
}

void set_key(Script& script, const char* corner)
{
    set(script, std::string("set key inside ") + corner + " Left reverse nobox samplen 3");
}

void set_labels(Script& script, const RunReport& run, const std::string& what, const char* xlabel, const char* ylabel)
{
    set(script, "set title \"" + std::string(run.program->name) + ": " + what + "\\n" + parameters(run) + "\"");
    set(script, std::string("set xlabel \"") + xlabel + "\"");
    set(script, std::string("set ylabel \"") + ylabel + "\"");
}

// The highest value of a series, for the upper end of the y range.
double highest(const std::vector<double>& values)
{
    // Starting from 0 makes an empty series, or one with negative values alone, give 0.
    double top = 0.0;
    for (double value : values)
        top = std::max(top, value);
    return top;
}

Points curve(double from, double to, const auto& f)
{
    Points points;
    // Both ends are included, which makes 301 points: from 0 to 30 they lie 0.1 apart. The
    // function is evaluated here, before returning, so callers can pass lambdas that capture their
    // locals by reference.
    for (int i = 0; i <= CURVE_POINTS; ++i) {
        double t = from + (to - from) * i / CURVE_POINTS;
        double value = f(t);
        // A value that is infinite or not a number is dropped, and gnuplot then joins the points
        // on either side of it.
        if (std::isfinite(value))
            points.push_back({t, value});
    }
    return points;
}

// A picture that says the file holds nothing to draw.
void draw_nothing(Script& script, const RunReport& run, const DataTable& table, const std::string& what,
                  const std::string& why)
{
    set_labels(script, run, what, "", "");
    set(script, "unset xtics");
    set(script, "unset ytics");
    set(script, "unset key");
    set(script, "set xrange [0:1]");
    set(script, "set yrange [0:1]");
    set(script, "set label 1 \"" + std::string(table.file->name) + " " + why + "\" at graph 0.5, 0.5 center");
    // gnuplot needs something to plot even for a picture that is just a message. The constant 2
    // lies outside the y range of 0 to 1, so nothing of it shows, and it takes no legend line.
    add_series(script, "2 notitle", 0);
}

// The top of the y range for samples up to `top` and a curve beside them. A curve far
// above the samples (an exponential mean beyond the size a table can hold) leaves the
// picture at its top rather than flattening the samples.
double within_view(double top, const Points& curve)
{
    double highest_point = top;
    for (const auto& point : curve)
        highest_point = std::max(highest_point, point.second);
    // With samples up to 100, a curve peaking at 250 sets the top to 250 and one peaking at 900
    // sets it to 300. Samples that are all 0 give no scale, since three times 0 would leave no
    // height, so the curve's own peak is used. The result is not below `top`.
    return top > 0.0 ? std::min(highest_point, 3.0 * top) : highest_point;
}

// A curve of the theory beside the samples, and what its legend says it is.
struct Curve {
    Points points;
    // This holds the formula or method without its source; the drawers add where the answers came
    // from.
    std::string legend;
};

// The expected size on a path, or the mean on a grid, from 0 to `end`, where the
// theory library has it; false where there is no curve for this program.
bool expected_curve(const RunReport& run, double end, Curve& expected)
{
    // The program's name decides which formula applies and which answers are read. `expected` is
    // assigned just before a return of true, so on false it is as the caller left it.
    if (is(run, "yulepath")) {
        int n0 = static_cast<int>(value_of(run, "Initial size of the process"));
        double lambda = value_of(run, "Birth rate");
        expected = {curve(0.0, end, [&](double t) { return pure_birth_mean(n0, lambda, t); }),
                    "expected size n_0 e^{λt}"};
        return true;
    }
    if (is(run, "gainlosspath")) {
        int n0 = static_cast<int>(value_of(run, "Initial size of the process"));
        BirthDeath process{value_of(run, "Birth rate"), value_of(run, "Death rate")};
        expected = {curve(0.0, end, [&](double t) { return birth_death_mean(process, n0, t); }),
                    "expected size n_0 e^{(λ-μ)t}"};
        return true;
    }
    if (is(run, "logisticpath")) {
        // The deterministic curve of dn/dt = lambda n (1 - n / K) from n0, for a path
        // that grows at all (0 < n0 < K). The theory library has no logistic model.
        double K = value_of(run, "Carrying capacity");
        double n0 = value_of(run, "Initial size of the process");
        double lambda = value_of(run, "Birth rate");
        // A start of 0 would divide by zero in K / n0, and a start at or above K has no growth to
        // draw.
        if (!(n0 > 0.0 && n0 < K))
            return false;
        // At t = 0 the formula gives back the start: with K = 100 and n0 = 10 it is 100 / (1 + 9)
        // = 10. As t grows the exponential vanishes and the curve approaches K.
        expected = {curve(0.0, end, [&](double t) { return K / (1.0 + (K / n0 - 1.0) * std::exp(-lambda * t)); }),
                    "deterministic logistic curve K / (1 + (K/n_0 - 1) e^{-λt})"};
        return true;
    }
    if (is(run, "markovpath") || is(run, "markovmean")) {
        int N0 = static_cast<int>(value_of(run, "Initial population size"));
        double lambda = value_of(run, "Rate of an exponential life time");
        double m = mean_offspring(run);
        // The legend prints the same m that the curve is computed with. For m = 1 the exponent is
        // zero and the expected size stays at N_0.
        expected = {curve(0.0, end, [&](double t) { return branching_mean(N0, lambda, m, t); }),
                    std::string(is(run, "markovmean") ? "theoretical mean" : "expected size") +
                        " N_0 e^{(m-1)λt}, m = " + shown(m)};
        return true;
    }
    if (is(run, "lifespanpath") || is(run, "lifespanmean") || is(run, "broodpath")) {
        float a = static_cast<float>(value_of(run, "Exponent of life time dist."));
        std::int32_t N0 = static_cast<std::int32_t>(value_of(run, "Initial population size"));
        // The renewal equations are solved on a grid much finer than a lifetime (at most
        // 1); past 20 time units the grid coarsens so that the work stays bounded.
        double step = end <= 20.0 ? 1e-3 : 1e-3 * std::sqrt(end / 20.0);
        // An end of 20 means 20000 steps of 0.001; an end of 80 doubles the step to 0.002 and
        // means 40000, where a fixed step would need 80000. The childbirth process has its own
        // equation, while the other two programs share one and use just its mean.
        GridFunction mean = is(run, "broodpath")
                                ? brood_mean(BroodProcess{a, law_of(run), N0}, end, step)
                                : age_dependent_moments(AgeDependentProcess{a, law_of(run), N0}, end, step).mean;
        // The solution on the fine grid is read off at the curve's 301 points, so the script stays
        // small however fine the grid is.
        expected = {curve(0.0, end, [&](double t) { return grid_value(mean, t); }),
                    std::string(is(run, "lifespanmean") ? "theoretical mean" : "expected size") +
                        " from the renewal equation"};
        return true;
    }
    // The drawers then show the samples without an expected curve, which is not an error.
    return false;
}

void draw_path(Script& script, const RunReport& run, const DataTable& table)
{
    std::string what = model_of(run);
    bool scaled = table.file->shape == FileShape::scaled_path;
    // The first row of a scaled path is not plotted, so a file with one row has nothing to show.
    // Returning here also guarantees a second row for the search for the highest value further
    // down.
    if (scaled && table.first.size() == 1) {
        draw_nothing(script, run, table, what, "holds only its first line: the path has no jump");
        return;
    }
    // This needs at least one row in the table. The programs name their end time differently, and
    // 0 stands for having neither label.
    double last = table.first.back();
    double T = has_value(run, "Time to be simulated") ? value_of(run, "Time to be simulated")
                                                         : run_value(run, "Time to be observed", 0.0);
    // For this program the time axis ends at the last row of the file, whatever end time was asked
    // for.
    if (is(run, "outbreakpath"))
        T = 0.0;
    // The axis runs on to T when the last row comes earlier: with a last row at 7.3 and T = 10 it
    // ends at 10, and so does the expected curve.
    double end = std::max(last, T);
    if (!(end > 0.0))
        end = 1.0;
    // The skipped first row of a scaled path must not set the height either, so the search starts
    // at the second row.
    double top = highest(scaled ? std::vector<double>(table.second.begin() + 1, table.second.end()) : table.second);
    double low = 0.0;
    // Starting from 0 keeps zero on the axis; just a negative value moves the lower end.
    for (std::size_t i = scaled ? 1 : 0; i < table.second.size(); ++i)
        low = std::min(low, table.second[i]);

    // With "steps" gnuplot holds each size until the next event and then jumps. The other two
    // shapes are joined row to row as the file gives them.
    const char* style = table.file->shape == FileShape::event_path ? "steps" : "lines";
    // "every ::1" makes gnuplot start at the second row, in step with the ranges computed above.
    // The file name is fixed here, whereas draw_average takes it from the table.
    std::string path = std::string("'samplex.dat' ") + (scaled ? "every ::1 " : "") + "using 1:2 with " + style +
                       " lw 2 lc rgb \"#1f5fa8\" title \"" +
                       (scaled ? "the path divided by N_0 g(t)" : "the sample path") + "\"";
    add_series(script, path);

    Curve expected;
    if (expected_curve(run, end, expected)) {
        add_block(script, "expected", expected.points);
        add_series(script, "$expected using 1:2 with lines dt 2 lw 2 lc rgb \"#c0392b\" title \"" + expected.legend +
                               ", from " + source_note(run) + "\"");
        top = within_view(top, expected.points);
    }
    // This line is the constant 1, so it needs no data block. It is left out when m counts as 1.
    if (scaled && !critical(run)) {
        add_series(script, "1 with lines dt 2 lw 2 lc rgb \"#c0392b\" title \"its mean, 1, as m = " +
                                shown(mean_offspring(run)) + " ≠ 1, from " + source_note(run) + "\"");
        // The line at 1 has to stay in view even when the whole path lies below it.
        top = std::max(top, 1.0);
    }
    set_labels(script, run, what, "time t", scaled ? "n(t) / (N_0 g(t))" : "size n(t)");
    set_key(script, "top left");
    set_range(script, 'x', 0.0, end);
    set_y_range(script, low, top);
}

void draw_average(Script& script, const RunReport& run, const DataTable& table)
{
    // An average over the surviving samples is a different quantity from the mean over all
    // samples, so it gets its own legend and no theory curve.
    bool alive = table.file->shape == FileShape::alive_average;
    std::string what = model_of(run);
    double end = std::max(table.first.back(), value_of(run, "Time to be observed"));
    if (!(end > 0.0))
        end = 1.0;
    double top = highest(table.second);
    std::string samples = shown_int(value_of(run, "Samples"));
    add_series(script, std::string("'") + table.file->name + "' using 1:2 with lines lw 2 lc rgb \"#1f5fa8\" title \"" +
                            (alive ? "average over the samples alive at t" : "average over the S = " + samples +
                                                                                 " samples") +
                            "\"");
    Curve expected;
    // `alive` is tested first, so for that file the theory is not computed at all, which also
    // spares the renewal equation.
    if (!alive && expected_curve(run, end, expected)) {
        add_block(script, "expected", expected.points);
        add_series(script, "$expected using 1:2 with lines dt 2 lw 2 lc rgb \"#c0392b\" title \"" + expected.legend +
                               ", from " + source_note(run) + "\"");
        top = within_view(top, expected.points);
    }
    set_labels(script, run, what, "time t", alive ? "mean size of the samples alive" : "mean size");
    set_key(script, "top left");
    set_range(script, 'x', 0.0, end);
    set_y_range(script, 0.0, top);
}

// The share of the S samples whose ending time is at most t, as a step function.
Points empirical_distribution(std::vector<double> times, double samples, double end)
{
    // The times come in by value, so sorting does not disturb the caller's table.
    std::sort(times.begin(), times.end());
    Points points{{0.0, 0.0}};
    double count = 0.0;
    for (std::size_t i = 0; i < times.size();) {
        double t = times[i];
        // One point before and one after the count goes up draw a vertical step. Times 2, 2 and 5
        // of 4 samples, with an end of 6, give (0, 0), (2, 0), (2, 0.5), (5, 0.5), (5, 0.75), (6,
        // 0.75). Dividing by all samples rather than by the recorded times makes the curve level
        // off at the share that ended this way.
        points.push_back({t, count / samples});
        // Equal times are counted as one step. This loop is what moves `i` forward, so the times
        // must hold no NaN, which does not equal itself.
        while (i < times.size() && times[i] == t) {
            ++i;
            count += 1.0;
        }
        points.push_back({t, count / samples});
    }
    // The last level is carried to `end`, which must not be less than the largest time or the line
    // would run backwards.
    points.push_back({end, count / samples});
    return points;
}

void draw_ending_times(Script& script, const RunReport& run, const DataTable& table)
{
    // Two kinds of ending have files of the same shape, so the file's name decides the wording
    // and, for outbreakfate, which probability is drawn.
    bool epidemic = std::string(table.file->name) == "epidemicx.dat";
    std::string what = epidemic ? "times of the samples that ended in an epidemic"
                                : is(run, "outbreakfate") ? "times of the samples that died out"
                                                          : "extinction times";
    if (table.first.empty()) {
        draw_nothing(script, run, table, what, "holds no values: no sample ended this way");
        return;
    }
    // The number of samples comes from the run, not from the rows, because samples that did not
    // end this way have no row.
    double samples = value_of(run, "Samples");
    // The margin of 5% lets the final level show after the last step: a last time of 100 gives an
    // axis up to 105. If all times are 0 the axis gets length 1.
    double end = highest(table.first) * 1.05;
    if (!(end > 0.0))
        end = 1.0;
    Points share = empirical_distribution(table.first, samples, end);
    add_block(script, "share", share);
    std::string ending = epidemic ? "in an epidemic" : "extinct";
    std::string samples_title = "share of the S = " + shown_int(samples) + " samples " + ending + " by t";
    if (has_value(run, "Limited size for a birth and death process") || has_value(run, "Size limited to a CBP")) {
        double L = has_value(run, "Size limited to a CBP") ? value_of(run, "Size limited to a CBP")
                                                           : value_of(run, "Limited size for a birth and death process");
        samples_title += " (those stopped at L = " + shown(L) + " lower it)";
    }
    add_series(script, "$share using 1:2 with lines lw 2 lc rgb \"#1f5fa8\" title \"" + samples_title + "\"");
    // The count can just grow, so the last point is the highest.
    double top = share.back().second;

    double T = has_value(run, "Time to be simulated") ? value_of(run, "Time to be simulated")
                                                         : run_value(run, "Time to be observed", 0.0);
    if (is(run, "gainlossdieout")) {
        BirthDeath process{value_of(run, "Birth rate"), value_of(run, "Death rate")};
        int n0 = static_cast<int>(value_of(run, "Initial size of the process"));
        // The formula takes the run's end T as well as t, since t can lie beyond T on this axis.
        Points exact = curve(0.0, end, [&](double t) { return birth_death_recorded_extinction(process, n0, T, t); });
        add_block(script, "exact", exact);
        add_series(script, "$exact using 1:2 with lines dt 2 lw 2 lc rgb \"#c0392b\" title \"exact probability "
                                "of extinction by t, from " +
                                source_note(run) + "\"");
        for (const auto& point : exact)
            top = std::max(top, point.second);
    } else if (is(run, "markovdieout")) {
        BranchingLaw law = law_of(run);
        double lambda = value_of(run, "Rate of an exponential life time");
        int N0 = static_cast<int>(value_of(run, "Initial population size"));
        // Past T a sample is followed to its next death only: the law of the size at T
        // gives that tail.
        SizeLaw at_T{};
        // The law at T, here for sizes up to 200, is worked out when the axis passes T. Otherwise
        // it stays empty and the curve below does not read it, as its points then all take the
        // first formula.
        if (end > T && T > 0.0)
            at_T = branching_size_law(law, lambda, N0, T, 200);
        // With T = 10 and an axis up to 10.5, points up to 10 use the plain extinction probability
        // and later ones the tail from the law at T. A T of 0 means no end time is known, and the
        // plain probability is used throughout.
        Points exact = curve(0.0, end, [&](double t) {
            return t <= T || T <= 0.0 ? branching_extinct_by(law, lambda, N0, t).value
                                      : branching_recorded_extinction(law, lambda, N0, T, at_T, t);
        });
        add_block(script, "exact", exact);
        add_series(script, "$exact using 1:2 with lines dt 2 lw 2 lc rgb \"#c0392b\" title \"exact probability "
                                "of extinction by t, from " +
                                source_note(run) + "\"");
        for (const auto& point : exact)
            top = std::max(top, point.second);
    } else if (is(run, "outbreakfate")) {
        OutbreakFate fate = outbreak_fate(value_of(run, "Birth rate"), value_of(run, "Death rate"),
                                          static_cast<int>(value_of(run, "Initial size of the process")),
                                          static_cast<int>(value_of(run, "Total population size")), false);
        double probability = epidemic ? fate.epidemic_probability : fate.extinction_probability;
        // A probability that is not finite gets no line, and the samples are drawn alone.
        if (std::isfinite(probability)) {
            // This is a single number rather than a function of t, so it is drawn as a level line
            // to compare with the height the step curve reaches.
            add_series(script, datum(probability) + " with lines dt 2 lw 2 lc rgb \"#c0392b\" title \"exact " +
                                    (epidemic ? std::string("epidemic") : std::string("extinction")) +
                                    " probability " + shown(probability) + ", from " + source_note(run) + "\"");
            top = std::max(top, probability);
        }
    }
    set_labels(script, run, what, "time t", "share of the samples");
    set_key(script, "top left");
    set_range(script, 'x', 0.0, end);
    // The floor of 0.05 keeps a tiny share from filling the picture: 1 sample in 1000 stays near
    // the axis instead of looking like a large part.
    set_y_range(script, 0.0, std::max(top, 0.05));
}

// Bins of a histogram: `low` is where the first starts, all `width` wide.
struct Bins {
    // Bin i starts at low + i * width and ends where the next begins.
    double low;
    double width;
    int count;
};

Bins size_bins(const std::vector<double>& sizes)
{
    // min_element and max_element are dereferenced, so the sizes must not be empty; draw_histogram
    // returns before this when they are.
    double low = *std::min_element(sizes.begin(), sizes.end());
    double high = *std::max_element(sizes.begin(), sizes.end());
    // Both end sizes count, so 3 to 7 spans 5. Up to 60 sizes get a bin each; beyond that the
    // width is rounded up to a whole number, so that each bin covers equally many integers: 0 to
    // 99 gives width 2 and 50 bins. The last bin may reach past the largest size.
    double span = high - low + 1.0;
    double width = span <= 60.0 ? 1.0 : std::ceil(span / 50.0);
    return {low, width, static_cast<int>(std::ceil(span / width))};
}

Bins real_bins(const std::vector<double>& values)
{
    double low = *std::min_element(values.begin(), values.end());
    double high = *std::max_element(values.begin(), values.end());
    // The number of bins is the square root of the number of values, kept between 5 and 40: 9
    // values give 5 bins, 100 give 10 and 10000 give 40.
    int count = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(values.size()))), 5, 40);
    // When all values are equal the width would be 0 and bin_counts would divide by it, so they
    // get one bin of width 1 centred on the value.
    if (!(high > low))
        return {low - 0.5, 1.0, 1};
    return {low, (high - low) / count, count};
}

std::vector<double> bin_counts(const std::vector<double>& values, const Bins& bins)
{
    std::vector<double> counts(bins.count, 0.0);
    for (double value : values) {
        int index = static_cast<int>(std::floor((value - bins.low) / bins.width));
        // The largest real value sits on the upper edge of the last bin: for 0 to 10 in 5 bins, 10
        // gives index 5, which is moved back to 4. The counts thus add up to the number of values.
        counts[std::clamp(index, 0, bins.count - 1)] += 1.0;
    }
    return counts;
}

void draw_histogram(Script& script, const RunReport& run, const DataTable& table)
{
    std::string name = table.file->name;
    bool sizes = table.file->shape == FileShape::sizes;
    std::string what = name == "agex.dat"          ? "ages of the individuals alive at the end"
                       : name == "liferemainx.dat" ? "remaining lifetimes of the individuals alive at the end"
                       : is(run, "markovlimit")    ? "sizes at T of the samples alive at T"
                                                   : "the size each sample held before its last event";
    if (table.first.empty()) {
        draw_nothing(script, run, table, what, "holds no values");
        return;
    }
    Bins bins = sizes ? size_bins(table.first) : real_bins(table.first);
    std::vector<double> counts = bin_counts(table.first, bins);
    std::vector<std::pair<double, double>> boxes;
    std::vector<double> widths;
    // A size bin covers the integers low .. low + width - 1, drawn centred on them.
    double shift = sizes ? (bins.width - 1.0) / 2.0 : bins.width / 2.0;
    for (int i = 0; i < bins.count; ++i) {
        // For sizes, a bin of width 2 starting at 0 holds 0 and 1, so its box is centred on 0.5
        // and reaches from -0.5 to 1.5. For real values the centre is simply the middle of the
        // bin.
        boxes.push_back({bins.low + i * bins.width + shift, counts[i]});
        widths.push_back(bins.width);
    }
    add_boxes(script, "counts", boxes, widths);
    std::string unit = sizes ? (bins.width == 1.0 ? "samples of each size" : "samples per bin of " + shown(bins.width) +
                                                                                 " sizes")
                             : "individuals per bin of " + shown(std::round(bins.width * 1000.0) / 1000.0);
    add_series(script, "$counts using 1:2:3 with boxes fs solid 0.45 lc rgb \"#1f5fa8\" title \"" + unit + " (" +
                           std::to_string(table.first.size()) + " in all)\"");
    double top = highest(counts);

    // The exact law of the sizes where the theory has it: markovlimit's file holds the
    // samples alive at T, twolawmean's every sample's recorded size.
    SizeLaw exact_law{};
    // Bins that start below this size get no exact value.
    int smallest = 0;
    bool have_law = false;
    double lambda = run_value(run, "Rate of an exponential life time");
    double T = run_value(run, "Time to be observed");
    // The floor keeps the division below defined when the rate or the time is 0.
    double work = std::max(lambda * T, 1e-9);
    // This is the largest size whose square times lambda T stays within the allowed work: with
    // lambda T = 10 it is the root of 250000, or 500. A smaller largest sample lowers it further,
    // and it is at least 1.
    int largest = std::max(1, static_cast<int>(std::min(highest(table.first),
                                                        std::floor(std::sqrt(SIZE_LAW_WORK / work)))));
    if (is(run, "markovlimit")) {
        exact_law = branching_size_law(law_of(run), lambda, static_cast<int>(value_of(run, "Initial population size")),
                                       T, largest);
        // The file leaves out the samples that died, so size 0 must not be compared with the law.
        smallest = 1;
        have_law = true;
    }
    if (is(run, "twolawmean")) {
        TwoLawProcess process{static_cast<std::int32_t>(value_of(run, "Carrying capacity")), lambda, law_of(run, 'p'),
                              law_of(run, 'q'), static_cast<std::int32_t>(value_of(run, "Initial population size"))};
        // The forward equations need largest * lambda * T / steps well below 1.4.
        auto steps = static_cast<std::int32_t>(std::max(200.0, std::ceil(4.0 * largest * work)));
        // With largest = 500 and lambda T = 10 there are 20000 steps, so largest * lambda * T /
        // steps is 0.25. The factor 4 keeps that ratio at 0.25 or less, and short runs still get
        // 200 steps.
        exact_law = twolaw_recorded_law(process, T, largest, steps);
        have_law = true;
    }
    if (have_law) {
        double samples = value_of(run, "Samples");
        Points expected;
        for (int i = 0; i < bins.count; ++i) {
            int first = static_cast<int>(bins.low + i * bins.width);
            // Both ends belong to the bin: from low 0 with width 2, bin 3 covers sizes 6 and 7.
            int last = static_cast<int>(first + bins.width - 1.0);
            // A bin that reaches past `largest` is skipped whole, because the law was solved up to
            // there and a partial sum would fall short of the bin's count.
            if (last > largest || first < smallest)
                continue;
            double mass = 0.0;
            for (int k = first; k <= last; ++k)
                mass += exact_law.probability[k];
            // The probability is scaled to an expected number of samples, the unit of the boxes:
            // 1000 samples and a bin probability of 0.05 give a point at 50, at the centre of its
            // box.
            expected.push_back({boxes[i].first, samples * mass});
            top = std::max(top, samples * mass);
        }
        // If all bins were skipped there is no block and no legend entry, and the samples stand
        // alone.
        if (!expected.empty()) {
            add_block(script, "exact", expected);
            add_series(script, "$exact using 1:2 with points pt 7 ps 1.1 lc rgb \"#c0392b\" title \"exact law: S "
                               "P(size = k)" +
                                   std::string(bins.width == 1.0 ? "" : " summed over the bin") +
                                   (largest < highest(table.first) ? " up to size " + std::to_string(largest) : "") +
                                   ", from " + source_note(run) + "\"");
        }
    }
    const char* xlabel = name == "agex.dat"          ? "age at T"
                         : name == "liferemainx.dat" ? "remaining lifetime after T"
                         : is(run, "markovlimit")    ? "size at T"
                                                     : "size (0: the sample died out)";
    set_labels(script, run, what, xlabel, sizes ? "samples" : "individuals");
    set_key(script, "top right");
    // The half unit matches the boxes for sizes, which reach half a size beyond the first and last
    // integers they cover.
    set_range(script, 'x', bins.low - (sizes ? 0.5 : 0.0), bins.low + bins.count * bins.width - (sizes ? 0.5 : 0.0));
    set_y_range(script, 0.0, top);
}

} // namespace

std::string plot_script(const RunReport& run, const DataTable& table, const PictureNames& names)
{
    Script script;
    // The shape alone selects the drawer. There is no default, so a new shape needs its own case;
    // without one the plot command would have no element.
    switch (table.file->shape) {
    case FileShape::staircase_path:
    case FileShape::scaled_path:
    case FileShape::event_path:
        draw_path(script, run, table);
        break;
    case FileShape::grid_average:
    case FileShape::alive_average:
        draw_average(script, run, table);
        break;
    case FileShape::ending_times:
        draw_ending_times(script, run, table);
        break;
    case FileShape::sizes:
    case FileShape::lifetimes:
        draw_histogram(script, run, table);
        break;
    }
    std::string plot = "plot ";
    // Elements are separated by a comma, and a backslash at the end of the line tells gnuplot that
    // the command continues on the next.
    for (std::size_t i = 0; i < script.series.size(); ++i)
        plot += (i == 0 ? "" : ", \\\n     ") + script.series[i];
    // The encoding comes first because titles and legends hold UTF-8 letters, and the blocks come
    // before the plot that uses them. Each terminal and output name is set before drawing,
    // "replot" repeats the same command for the SVG, and the closing "unset output" makes gnuplot
    // finish that file. The names go into double quotes unescaped.
    return "set encoding utf8\n" + script.blocks + "set grid\n" + script.settings +
           "set terminal pngcairo size 960,600 enhanced font \"DejaVu Sans,12\"\n" + "set output \"" + names.png +
           "\"\n" + plot + "\n" + "set terminal svg size 960,600 dynamic enhanced font \"DejaVu Sans,12\"\n" +
           "set output \"" + names.svg + "\"\n" + "replot\n" + "unset output\n";
}
