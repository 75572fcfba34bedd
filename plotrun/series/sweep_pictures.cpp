// The pictures of a sweep: each headline value against the answer that varies, the
// mean over the seeds of a point with its standard error, and the theory where known.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "models.h"
#include "pictures.h"
#include "theory/age_dependent.h"
#include "theory/bands.h"
#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/epidemic.h"
#include "words.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace plot {

namespace {

TheoryValue outbreak_value(const SweepTable& table, const SweepRow& row, Theory theory)
{
    int N = static_cast<int>(table.answer(row, "N"));
    int n0 = static_cast<int>(table.answer(row, "N0"));
    if (N > LARGEST_OUTBREAK)
        return {NAN, "the exact method takes populations up to N = " + std::to_string(LARGEST_OUTBREAK)};
    if (n0 < 0 || N < 1)
        return {NAN, "no exact value without a population"};
    OutbreakFate fate = outbreak_fate(table.answer(row, "birth_rate"), table.answer(row, "death_rate"), n0, N, false);
    double samples = table.answer(row, "S");
    switch (theory) {
    case Theory::extinction_probability:
        return {fate.extinction_probability, ""};
    case Theory::extinction_count:
        return {samples * fate.extinction_probability, ""};
    case Theory::extinction_mean_time:
        return {fate.extinction_probability > 0.0 ? fate.extinction_mean_time : NAN, ""};
    case Theory::epidemic_probability:
        return {fate.epidemic_probability, ""};
    case Theory::epidemic_count:
        return {samples * fate.epidemic_probability, ""};
    case Theory::epidemic_mean_time:
        return {fate.epidemic_probability > 0.0 ? fate.epidemic_mean_time : NAN, ""};
    default:
        return {};
    }
}

// The Markov branching process at T: P(n(T) = 0) = F(T)^N0 and E n(T) =
// N0 e^((m - 1) lambda T); the samples alive hold all of the mean.
TheoryValue markov_at_T(const SweepTable& table, const SweepRow& row, Theory theory)
{
    double T = table.answer(row, "T");
    double lambda = table.answer(row, "rate");
    int N0 = static_cast<int>(table.answer(row, "N0"));
    BranchingLaw law = table.law(row);
    double mean = branching_mean(N0, lambda, branching_law_mean(law), T);
    if (theory == Theory::mean_size)
        return {mean, ""};
    double alive = 1.0 - branching_extinct_by(law, lambda, N0, T).value;
    switch (theory) {
    case Theory::survival_probability:
        return {alive, ""};
    case Theory::survivor_count:
        return {table.answer(row, "S") * alive, ""};
    case Theory::survivor_mean_size:
        return {alive > 0.0 ? mean / alive : NAN, ""};
    default:
        return {};
    }
}

// The dieout programs follow a sample alive at T to its next event: the share they
// record is the extinction by T and, for a sample of size 1 at T, that next event
// being a death without offspring.
TheoryValue dieout_value(const SweepTable& table, const SweepRow& row, Theory theory, bool birth_death)
{
    if (theory != Theory::extinction_probability && theory != Theory::extinction_count)
        return {NAN, "no exact mean time of the extinctions that the run records"};
    double T = table.answer(row, "T");
    int N0 = static_cast<int>(table.answer(row, "N0"));
    double probability = NAN;
    if (birth_death) {
        BirthDeath process{table.answer(row, "birth_rate"), table.answer(row, "death_rate")};
        if (T > 0.0 && N0 >= 1)
            probability = birth_death_recorded_extinction(process, N0, T, INFINITY);
    } else {
        double lambda = table.answer(row, "rate");
        if (!(lambda * T <= LONGEST_SIZE_LAW) || N0 > LARGEST_BRANCHING_START)
            return {NAN, "the law of the size at T is solved only up to λT = " + exact_text(LONGEST_SIZE_LAW) +
                             " and N_0 = " + std::to_string(LARGEST_BRANCHING_START)};
        if (T > 0.0 && lambda > 0.0 && N0 >= 1) {
            BranchingLaw law = table.law(row);
            SizeLaw at_T = branching_size_law(law, lambda, N0, T, SIZE_LAW_STATES);
            probability = branching_recorded_extinction(law, lambda, N0, T, at_T, INFINITY);
        }
    }
    return {theory == Theory::extinction_count ? table.answer(row, "S") * probability : probability, ""};
}

// lifespanmean's mean at T from the renewal equation.
TheoryValue age_dependent_at_T(const SweepTable& table, const SweepRow& row)
{
    double T = table.answer(row, "T");
    AgeDependentProcess process{static_cast<float>(table.answer(row, "a")), table.law(row),
                                static_cast<std::int32_t>(table.answer(row, "N0"))};
    double step = T <= 20.0 ? 1e-3 : 1e-3 * std::sqrt(T / 20.0);
    return {grid_value(age_dependent_moments(process, T, step).mean, T), ""};
}

TheoryValue theory_value(const SweepTable& table, const SweepRow& row, Theory theory)
{
    if (theory == Theory::none)
        return {};
    // A run whose law is not a probability law describes no process.
    if (table.has("law") && !is_probability_law(table.law(row)))
        return {NAN, "no theory: p is not a probability law"};
    const Model& model = model_of(*table.program);
    TheoryValue value = model.headline ? model.headline(table, row, theory) : TheoryValue{};
    if (!std::isfinite(value.value) && value.none.empty() && !model.headline)
        value.none = "no theory of this value for " + table.program->name;
    return value;
}

std::string theory_legend(const SweepTable& table, Theory theory)
{
    // A program with two endings has each one's exact probability; the dieout programs
    // record the extinctions by T or at the event after it.
    bool outbreak = table.program->headline == HeadlineKind::fate;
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
        return model_of(*table.program).mean_at_T;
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

// How an answer column is named: a law's item by its label ("probability p(0)").
AnswerName column_name(const SweepTable& table, std::size_t column)
{
    const SweepAnswer& answer = table.answers[column];
    if (answer.item >= 0)
        return {answer.label, "probability " + answer.label};
    return answer_name(*table.program, answer.key);
}

// A varying item of a law moves the law's p(4), which is what the other items leave.
std::string moving_remainder(const SweepTable& table, int column)
{
    if (column < 0 || table.answers[static_cast<std::size_t>(column)].item < 0)
        return "";
    const SweepAnswer& moving = table.answers[static_cast<std::size_t>(column)];
    char letter = moving.label[0];
    std::string rest = std::string(1, letter) + "(4) = 1";
    for (const SweepAnswer& answer : table.answers)
        if (answer.key == moving.key && answer.item >= 0)
            rest += " − " + answer.label;
    return rest + " moves with " + moving.label;
}

// The points by curve and by x; a run whose program failed, or with no value for this
// headline (a mean over no samples), is left out and counted.
struct Gathered {
    std::map<double, std::map<double, Point>> curves;
    std::size_t failed = 0, empty = 0;
    bool repeated = false;
};

Gathered gather(const SweepTable& table, const SweepLayout& layout, std::size_t headline)
{
    Gathered gathered;
    for (const SweepRow& row : table.rows) {
        if (row.status != 0) {
            ++gathered.failed;
            continue;
        }
        if (!row.present[headline]) {
            ++gathered.empty;
            continue;
        }
        double curve = layout.curves >= 0 ? row.answers[static_cast<std::size_t>(layout.curves)] : 0.0;
        Point& point = gathered.curves[curve][row.answers[static_cast<std::size_t>(layout.x)]];
        point.values.push_back(row.values[headline]);
        if (point.row == nullptr)
            point.row = &row;
    }
    for (const auto& [curve, points] : gathered.curves)
        for (const auto& [at, point] : points)
            gathered.repeated = gathered.repeated || point.values.size() > 1;
    return gathered;
}

std::string left_out_note(const Gathered& gathered, std::size_t runs)
{
    std::size_t left_out = gathered.failed + gathered.empty;
    if (left_out == 0)
        return "all " + runs_text(runs) + " drawn";
    std::string note = std::to_string(left_out) + " of the " + runs_text(runs) + " left out:";
    if (gathered.failed > 0)
        note += " " + std::to_string(gathered.failed) + " failed";
    if (gathered.empty > 0)
        note += std::string(gathered.failed > 0 ? "," : "") + " " + std::to_string(gathered.empty) +
                " without this value";
    return note;
}

// The answers that hold still, for the subtitle, and what moves with the varying ones.
std::string fixed_answers(const SweepTable& table, const SweepLayout& layout)
{
    std::size_t seed = table.answers.size() - 1;
    std::string fixed;
    for (std::size_t k = 0; k < table.answers.size(); ++k) {
        if (static_cast<int>(k) == layout.x || static_cast<int>(k) == layout.curves || (k == seed && layout.seeds_vary))
            continue;
        fixed += (fixed.empty() ? "" : ", ") + column_name(table, k).symbol + " = " +
                 exact_text(table.rows.front().answers[k]);
    }
    if (layout.seeds_vary)
        fixed += std::string(fixed.empty() ? "" : ", ") + "the seeds varied";
    for (int column : {layout.x, layout.curves}) {
        std::string moving = moving_remainder(table, column);
        if (!moving.empty())
            fixed += (fixed.empty() ? "" : "; ") + moving;
    }
    return fixed;
}

// One curve's series: its runs, their means with standard errors, and its theory.
void add_curve(Picture& picture, const SweepTable& table, const SweepLayout& layout, const Headline& headline,
               double curve, const std::map<double, Point>& points, bool repeated, int group,
               std::vector<std::string>& missing)
{
    std::string along = column_name(table, static_cast<std::size_t>(layout.x)).symbol;
    std::string which = layout.curves >= 0
                            ? column_name(table, static_cast<std::size_t>(layout.curves)).symbol + " = " +
                                  exact_text(curve) + ": "
                            : "";
    Series runs, means, errors, theory, band;
    for (Series* series : {&runs, &means, &errors, &theory, &band})
        series->group = group;
    bool share = headline.theory == Theory::extinction_probability ||
                 headline.theory == Theory::epidemic_probability || headline.theory == Theory::survival_probability;
    bool count = headline.theory == Theory::extinction_count || headline.theory == Theory::epidemic_count ||
                 headline.theory == Theory::survivor_count;
    for (const auto& [at, point] : points) {
        for (double value : point.values) {
            runs.x.push_back(at);
            runs.y.push_back(value);
        }
        double mean = mean_of(point.values), error = standard_error(point.values);
        means.x.push_back(at);
        means.y.push_back(mean);
        errors.x.push_back(at);
        errors.y.push_back(mean - error);
        errors.high.push_back(mean + error);
        TheoryValue value = theory_value(table, *point.row, headline.theory);
        if (std::isfinite(value.value)) {
            theory.x.push_back(at);
            theory.y.push_back(value.value);
            // The mean share of the point's runs is the share of all their samples
            // together, binomial around the theory; a count is S times it.
            double samples = table.answer(*point.row, "S");
            if (share || count) {
                double runs_here = static_cast<double>(point.values.size());
                double q = count ? value.value / samples : value.value;
                Band b = binomial_share_band(q, static_cast<long>(samples * runs_here), BAND_LEVEL);
                band.x.push_back(at);
                band.y.push_back(count ? samples * b.low : b.low);
                band.high.push_back(count ? samples * b.high : b.high);
            }
        } else if (!value.none.empty()) {
            missing.push_back(which + along + " = " + exact_text(at) + ": " + value.none);
        }
    }
    if (repeated) {
        runs.look = Look::points;
        runs.label = which + "each run";
        means.look = Look::line_points;
        means.label = which + "mean of the runs at each " + along;
        errors.role = Role::band;
        errors.look = Look::error_bars;
        errors.label = which + "± one standard error of that mean";
        picture.series.push_back(runs);
        picture.series.push_back(means);
        picture.series.push_back(errors);
    } else {
        means.look = Look::line_points;
        means.label = which + "the run at each " + along;
        picture.series.push_back(means);
    }
    if (!band.x.empty()) {
        band.role = Role::band;
        band.look = Look::area;
        band.label = which + rounded_text(BAND_LEVEL * 100.0, 3) + " % band of the runs\u2019 " +
                     (count ? "mean count" : "mean share") + ", S samples each";
        picture.series.insert(picture.series.end() - (repeated ? 3 : 1), band);
    }
    if (!theory.x.empty()) {
        theory.role = Role::theory;
        theory.look = Look::dashed_points;
        theory.label = which + theory_legend(table, headline.theory);
        picture.series.push_back(theory);
    }
}

// The ranges where the data lie, with a margin: a share that varies by 0.06 is drawn
// over those 0.06, not from 0.
void set_ranges(Picture& picture)
{
    double low = INFINITY, top = -INFINITY, left = INFINITY, right = -INFINITY;
    for (const Series& series : picture.series) {
        for (std::size_t i = 0; i < series.x.size(); ++i) {
            left = std::min(left, series.x[i]);
            right = std::max(right, series.x[i]);
            low = std::min(low, series.y[i]);
            top = std::max(top, series.high.empty() ? series.y[i] : series.high[i]);
        }
    }
    double pad = right > left ? (right - left) * 0.04 : std::max(1.0, std::fabs(left) * 0.05);
    picture.x_low = left - pad;
    picture.x_high = right + pad;
    double span = top > low ? top - low : std::max(1.0, std::fabs(top));
    picture.y_low = low - 0.05 * span;
    picture.y_high = top + 0.08 * span;
}

} // namespace

Picture sweep_picture(const SweepTable& table, const SweepLayout& layout, std::size_t headline)
{
    const Headline& value = table.headlines[headline];
    AnswerName along = column_name(table, static_cast<std::size_t>(layout.x));
    Picture picture;
    picture.file = value.column;
    picture.base = value.column;
    picture.title = table.program->name + ": " + value.what + " against the " + along.words;
    picture.subtitle = fixed_answers(table, layout);
    picture.xlabel = along.words;
    picture.ylabel = value.what;
    picture.legend_below = true;

    Gathered gathered = gather(table, layout, headline);
    std::vector<std::string> missing;
    int group = 0;
    for (const auto& [curve, points] : gathered.curves)
        add_curve(picture, table, layout, value, curve, points, gathered.repeated, group++, missing);
    if (gathered.curves.empty())
        picture.empty = "no run has this value";
    else
        set_ranges(picture);
    picture.notes.push_back(left_out_note(gathered, table.rows.size()));
    if (value.theory == Theory::none)
        picture.notes.push_back("no theory of the " + value.what + " is drawn: the theory has none for it");
    else if (value.theory != Theory::extinction_probability && value.theory != Theory::epidemic_probability &&
             value.theory != Theory::survival_probability && value.theory != Theory::extinction_count &&
             value.theory != Theory::epidemic_count && value.theory != Theory::survivor_count)
        picture.notes.push_back("no band around the theory: its variance is not known");
    // The points without theory, each named, but no more than a few lines of them.
    constexpr std::size_t LISTED = 4;
    for (std::size_t i = 0; i < missing.size() && i < LISTED; ++i)
        picture.notes.push_back("no theory at " + missing[i]);
    if (missing.size() > LISTED)
        picture.notes.push_back("and at " + std::to_string(missing.size() - LISTED) + " more points");
    return picture;
}

// The rules the models bind, each drawing on its part of the theory.

TheoryValue outbreak_headline(const SweepTable& table, const SweepRow& row, Theory theory)
{
    return outbreak_value(table, row, theory);
}

TheoryValue branching_at_T_headline(const SweepTable& table, const SweepRow& row, Theory theory)
{
    return markov_at_T(table, row, theory);
}

TheoryValue birth_death_dieout_headline(const SweepTable& table, const SweepRow& row, Theory theory)
{
    return dieout_value(table, row, theory, true);
}

TheoryValue branching_dieout_headline(const SweepTable& table, const SweepRow& row, Theory theory)
{
    return dieout_value(table, row, theory, false);
}

TheoryValue age_dependent_headline(const SweepTable& table, const SweepRow& row, Theory theory)
{
    if (theory != Theory::mean_size)
        return {NAN, "no theory of this value for " + table.program->name};
    return age_dependent_at_T(table, row);
}

} // namespace plot
