// The pictures of a run's result files: what each kind of file is drawn as, with the
// theory of its model and the band where the samples should fall.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "models.h"
#include "pictures.h"
#include "theory/age_dependent.h"
#include "theory/bands.h"
#include "theory/birth_death.h"
#include "theory/branching.h"
#include "theory/epidemic.h"
#include "theory/twolaw.h"
#include "words.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace plot {

namespace {

// The points of the theory's curves and of their bands.
constexpr int CURVE_POINTS = 300;
// The exact size law is solved on the states up to the largest size seen, but no
// further than this work allows (the forward equations cost about lambda T largest^2).
constexpr double SIZE_LAW_WORK = 2.5e6;

std::string level_text()
{
    return rounded_text(BAND_LEVEL * 100.0, 3) + " %";
}

std::string source_note(const Run& run)
{
    switch (run.source) {
    case AnswerSource::record:
        return "the exact answers of run.json";
    case AnswerSource::answers_file:
        return "the exact answers of answers.txt";
    case AnswerSource::report:
        break;
    }
    return "the report's rounded values";
}

std::string law_text(const BranchingLaw& law, char letter)
{
    std::string text = std::string(1, letter) + " = (";
    for (int k = 0; k <= 4; ++k)
        // p(4) is what remains after the others, formed in doubles: shown to 9 decimals.
        // Adding 0 turns a rounded -0 into 0.
        text += exact_text(k == 4 ? std::round(law.p[k] * 1e9) / 1e9 + 0.0 : law.p[k]) + (k < 4 ? ", " : ")");
    return text;
}

// A law that is not a probability law (an entry outside [0, 1], or p(4), what the others
// leave of 1, below 0) describes no process, so none of the theory applies: the note
// that says so for the run's first such law, or "" when every law is one.
std::string no_law_note(const Run& run)
{
    for (const AnswerDescription& answer : run.program->answers) {
        if (answer.kind != AnswerKind::law || is_probability_law(run.law(answer.key)))
            continue;
        std::string letter(1, answer.letter);
        return "no theory: " + law_text(run.law(answer.key), answer.letter) +
               " is not a probability law (each entry must lie in [0, 1], and " + letter + "(4), what the others " +
               "leave of 1, must not be below 0)";
    }
    return "";
}

// One symbol and value per answer of the program, the seed last, for the subtitle.
std::string parameters(const Run& run)
{
    std::string text;
    for (const AnswerDescription& answer : run.program->answers) {
        std::string item = answer.kind == AnswerKind::law
                               ? law_text(run.law(answer.key), answer.letter)
                               : answer_name(*run.program, answer.key).symbol + " = " + exact_text(run.value(answer.key));
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// What the run's pictures show, as its model says.
std::string what_of(const Run& run)
{
    const Model& model = model_of(*run.program);
    return model.program[0] != '\0' ? model.what : run.program->summary;
}

// Whether the theory library's models hold the run's program.
bool bound(const Run& run)
{
    return model_of(*run.program).program[0] != '\0';
}

Picture start_picture(const Run& run, const DataTable& table, const std::string& what, const char* xlabel,
                      const char* ylabel)
{
    Picture picture;
    picture.file = table.file->name;
    picture.base = picture.file.substr(0, picture.file.rfind('.'));
    picture.title = run.program->name + ": " + what;
    picture.subtitle = parameters(run);
    picture.xlabel = xlabel;
    picture.ylabel = ylabel;
    return picture;
}

Series series_of(Role role, const std::string& label, Look look, const Points& points)
{
    Series series;
    series.role = role;
    series.label = label;
    series.look = look;
    for (const auto& [x, y] : points) {
        series.x.push_back(x);
        series.y.push_back(y);
    }
    return series;
}

// The file's own two columns from `first_line` on, as the sample series.
Series file_series(const DataTable& table, const std::string& label, Look look, std::size_t first_line = 1)
{
    Series series;
    series.label = label;
    series.look = look;
    series.file = table.file->name;
    series.first_line = first_line;
    series.x.assign(table.first.begin() + static_cast<std::ptrdiff_t>(first_line - 1), table.first.end());
    series.y.assign(table.second.begin() + static_cast<std::ptrdiff_t>(first_line - 1), table.second.end());
    return series;
}

Points curve(double from, double to, const auto& f)
{
    Points points;
    for (int i = 0; i <= CURVE_POINTS; ++i) {
        double t = from + (to - from) * i / CURVE_POINTS;
        double value = f(t);
        if (std::isfinite(value))
            points.push_back({t, value});
    }
    return points;
}

double highest(const std::vector<double>& values)
{
    double top = 0.0;
    for (double value : values)
        top = std::max(top, value);
    return top;
}

// The top of the y range for samples up to `top` and a curve beside them. A curve far
// above the samples (an exponential mean beyond the size a table can hold) leaves the
// picture at its top rather than flattening the samples.
double within_view(double top, const std::vector<double>& curve)
{
    double highest_point = std::max(top, highest(curve));
    return top > 0.0 ? std::min(highest_point, 3.0 * top) : highest_point;
}

// A picture that says the file holds nothing to draw.
Picture nothing_to_draw(const Run& run, const DataTable& table, const std::string& what, const std::string& why)
{
    Picture picture = start_picture(run, table, what, "", "");
    picture.empty = table.file->name + " " + why;
    return picture;
}

// The law of the size by the forward equations, cheap enough where lambda T largest^2
// stays within SIZE_LAW_WORK; the state range then ends at `largest`.
int size_law_states(double lambda, double T, double wanted)
{
    double work = lambda * T > 1e-9 ? lambda * T : 1e-9;
    double states = std::min({wanted, std::floor(std::sqrt(SIZE_LAW_WORK / work)), 1e9});
    return states >= 1.0 ? static_cast<int>(states) : 1;
}

// The steps of a forward integration: `wanted`, at least `fewest`, held within the
// 32-bit count the theory takes (whose work bounds then leave it unsolved).
std::int32_t forward_steps(double fewest, double wanted)
{
    double steps = std::max(fewest, std::ceil(wanted));
    return steps < 2e9 ? static_cast<std::int32_t>(steps) : 2000000000;
}

// twolawmean's mean, of every sample or of those alive, from the forward equations on
// the states the work allows; the curve stops where more than a little of the mass has
// left those states.
Expected twolaw_moments(const Run& run, double end, bool alive)
{
    constexpr double LOST = 1e-4;
    Expected expected;
    expected.none = no_law_note(run);
    if (!expected.none.empty())
        return expected;
    TwoLawProcess process{static_cast<std::int32_t>(run.value("K")), run.value("rate"), run.law("p"), run.law("q"),
                          static_cast<std::int32_t>(run.value("N0"))};
    double lambda = process.lambda;
    // First the states a population held near K needs; all the work allows where the
    // mass leaves them (a law q that grows still).
    int largest = size_law_states(lambda, end, std::max({4.0 * process.K, 4.0 * process.initial_size, 200.0}));
    TwoLawMoments moments;
    for (int widest = size_law_states(lambda, end, 1e9);; largest = widest) {
        moments = twolaw_moments(process, end, largest, forward_steps(600.0, 4.0 * largest * lambda * end),
                                 CURVE_POINTS);
        if (moments.truncated.empty() || moments.truncated.back() <= LOST || largest >= widest)
            break;
    }
    if (moments.time.empty()) {
        expected.none = "no theoretical mean: the forward equations at these answers pass the work the theory takes on";
        return expected;
    }
    double samples = run.value("S");
    for (std::size_t i = 0; i < moments.time.size(); ++i) {
        if (moments.truncated[i] > LOST) {
            expected.no_variance = "the forward equations hold the sizes up to " + std::to_string(largest) +
                                   ": past t = " + rounded_text(moments.time[i], 3) + " more than " +
                                   exact_text(LOST) + " of the mass has left them, so the curve stops there";
            break;
        }
        double mean = moments.mean[i], variance = moments.variance[i];
        if (alive) {
            double living = 1.0 - moments.extinct[i];
            if (!(living * samples >= 1.0))
                break;
            double second = (variance + mean * mean) / living;
            mean /= living;
            // The mean of the S P(alive) samples alive: its variance over S is theirs
            // divided by P(alive).
            variance = (second - mean * mean) / living;
        }
        expected.mean.push_back({moments.time[i], mean});
        expected.variance.push_back(variance);
    }
    expected.legend = std::string(alive ? "theoretical mean of the samples alive" : "theoretical mean") +
                      " by the forward equations";
    return expected;
}

// The renewal equations are solved on a grid much finer than a lifetime (at most 1);
// past 20 time units the grid coarsens so that the work stays bounded.
double renewal_step(double end)
{
    return end <= 20.0 ? 1e-3 : 1e-3 * std::sqrt(end / 20.0);
}

// The expected size, or the mean, from the run's model: none where a law of the run is
// not a probability law or the model has no curve.
Expected expected_of(const Run& run, double end, bool average)
{
    Expected expected;
    expected.none = no_law_note(run);
    if (!expected.none.empty())
        return expected;
    const Model& model = model_of(*run.program);
    if (model.expected)
        expected = model.expected(run, end, average);
    else
        expected.none = bound(run) ? model.no_expected : "no theory: no model of the theory library is bound to " +
                                                             run.program->name;
    if (expected.variance.empty() && expected.no_variance.empty())
        expected.no_variance = "no band: the variance of the size is not known for this model";
    return expected;
}

// The legend of a curve from the renewal equation, or why there is none.
Expected renewal_words(Expected expected, double end, bool average)
{
    expected.legend = std::string(average ? "theoretical mean" : "expected size") + " from the renewal equation";
    if (expected.mean.empty())
        expected.none = "no expected size: the renewal equation up to t = " + exact_text(end) +
                        " passes the grid and the work the theory takes on";
    return expected;
}

// A curve with its variance at each of its points.
template <typename Mean, typename Variance>
void with_variance(Expected& expected, double end, const Mean& mean, const Variance& variance)
{
    expected.mean = curve(0.0, end, mean);
    for (const auto& point : expected.mean)
        expected.variance.push_back(variance(point.first));
}

// The band where the mean of S samples falls, from the mean and variance of one; of the
// samples alive, from their mean and variance and their expected number.
Series mean_band_series(const Expected& expected, double samples, bool alive = false)
{
    Series band;
    band.role = Role::band;
    band.look = Look::area;
    band.label = level_text() + " band of the mean of " + (alive ? "the samples alive of " : "") + "S = " +
                 exact_text(samples) + " samples";
    for (std::size_t i = 0; i < expected.mean.size(); ++i) {
        Band b = mean_band(expected.mean[i].second, expected.variance[i], samples, BAND_LEVEL);
        band.x.push_back(expected.mean[i].first);
        band.y.push_back(b.low);
        band.high.push_back(b.high);
    }
    return band;
}

void add_theory(Picture& picture, const Run& run, const Expected& expected)
{
    std::vector<double> values;
    for (const auto& point : expected.mean)
        values.push_back(point.second);
    picture.series.push_back(
        series_of(Role::theory, expected.legend + ", from " + source_note(run), Look::dashed, expected.mean));
    picture.y_high = within_view(picture.y_high, values);
}

// The time the run simulated or observed up to, 0 for a program without one.
double run_time(const Run& run)
{
    return run.has("T") ? run.value("T") : 0.0;
}

// Widens a range that is a single point, so that a frame can be drawn around it.
void open_range(double& low, double& high)
{
    if (!(high > low)) {
        double pad = std::max(1.0, std::fabs(low) * 0.05);
        low -= pad;
        high += pad;
    }
}

Picture path_picture(const Run& run, const DataTable& table)
{
    std::string what = what_of(run);
    bool scaled = table.file->shape == FileShape::scaled_path;
    if (scaled && table.first.size() == 1)
        return nothing_to_draw(run, table, what, "holds only its first line: the path has no jump");
    Picture picture = start_picture(run, table, what, "time t", scaled ? "n(t) / (N_0 g(t))" : "size n(t)");
    double last = table.first.back();
    double T = run_time(run);
    double end = std::max(last, T);
    if (!(end > 0.0))
        end = 1.0;
    // The first line of markovscaled's file is the size itself, not yet normalised.
    std::size_t first_line = scaled ? 2 : 1;
    Series path = file_series(table, scaled ? "the path divided by N_0 g(t)" : "the sample path",
                              table.file->shape == FileShape::event_path ? Look::steps : Look::line, first_line);
    picture.y_high = highest(path.y);
    picture.y_low = std::min(0.0, *std::min_element(path.y.begin(), path.y.end()));
    picture.series.push_back(path);

    Expected expected = expected_of(run, end, false);
    if (!expected.mean.empty())
        add_theory(picture, run, expected);
    else if (!expected.none.empty())
        picture.notes.push_back(expected.none);
    if (scaled) {
        picture.notes.push_back("the file's first line, the initial size " + exact_text(table.second.front()) +
                                " at time 0, is not normalised and is left out");
        BranchingLaw law = run.law();
        double m = branching_law_mean(law);
        // markovscaled normalises by lambda sigma^2 t / 2 when m is exactly 1; the report
        // shows m to three decimals, so from the report "1.000" counts as 1.
        bool critical = run.exact() ? m == 1.0 : std::fabs(m - 1.0) < 0.0005;
        if (!no_law_note(run).empty()) {
            // The note on the missing theory stands already.
        } else if (!critical) {
            picture.series.push_back(series_of(Role::theory,
                                               "its mean, 1, as m = " + rounded_text(m, 6) + " ≠ 1, from " +
                                                   source_note(run),
                                               Look::dashed, {{0.0, 1.0}, {end, 1.0}}));
            picture.y_high = std::max(picture.y_high, 1.0);
        } else {
            picture.notes.push_back("no mean line: with m = 1 the normalised path has no finite mean to draw");
        }
    }
    picture.notes.push_back("one sample path: no band of sampling error");
    if (T > 0.0)
        picture.marks.push_back({T, "T = " + exact_text(T)});
    // The axis runs to T, or to the last jump when that comes after it, with a margin
    // that keeps the last jump inside the frame.
    picture.x_low = 0.0;
    picture.x_high = end * 1.03;
    open_range(picture.y_low, picture.y_high);
    return picture;
}

Picture average_picture(const Run& run, const DataTable& table)
{
    bool alive = table.file->shape == FileShape::alive_average;
    double samples = run.value("S");
    Picture picture = start_picture(run, table, what_of(run), "time t",
                                    alive ? "mean size of the samples alive" : "mean size");
    double end = std::max(table.first.back(), run_time(run));
    if (!(end > 0.0))
        end = 1.0;
    Series average = file_series(table, alive ? "average over the samples alive at t"
                                              : "average over the S = " + exact_text(samples) + " samples",
                                 Look::line);
    picture.y_high = highest(average.y);
    const Model& model = model_of(*run.program);
    Expected expected;
    if (!alive)
        expected = expected_of(run, end, true);
    else if (model.alive)
        expected = model.alive(run, end);
    else
        expected.none = "no theoretical mean of the samples alive for this model";
    if (!expected.mean.empty() && !expected.variance.empty())
        picture.series.push_back(mean_band_series(expected, samples, alive));
    picture.series.push_back(average);
    if (!expected.mean.empty()) {
        add_theory(picture, run, expected);
        if (expected.variance.empty() || alive)
            picture.notes.push_back(expected.no_variance.empty()
                                        ? "the band of the samples alive takes their expected number, S P(alive at t)"
                                        : expected.no_variance);
        else if (!expected.no_variance.empty())
            picture.notes.push_back(expected.no_variance);
    } else {
        picture.notes.push_back(expected.none + "; so no band either");
    }
    picture.x_high = end;
    open_range(picture.y_low, picture.y_high);
    return picture;
}

// The share of the S samples whose ending time is at most t, as a step function.
Points empirical_distribution(std::vector<double> times, double samples, double end)
{
    std::sort(times.begin(), times.end());
    Points points{{0.0, 0.0}};
    double count = 0.0;
    for (std::size_t i = 0; i < times.size();) {
        double t = times[i];
        points.push_back({t, count / samples});
        while (i < times.size() && times[i] == t) {
            ++i;
            count += 1.0;
        }
        points.push_back({t, count / samples});
    }
    points.push_back({end, count / samples});
    return points;
}

// The binomial band of the share of S samples around each point of an exact curve.
Series share_band(const Points& exact, double samples, const std::string& of)
{
    Series band;
    band.role = Role::band;
    band.look = Look::area;
    band.label = level_text() + " band of the share of S = " + exact_text(samples) + " samples " + of;
    for (const auto& [t, q] : exact) {
        Band b = binomial_share_band(q, static_cast<long>(samples), BAND_LEVEL);
        band.x.push_back(t);
        band.y.push_back(b.low);
        band.high.push_back(b.high);
    }
    return band;
}

Exact birth_death_dieout(const Run& run, double end)
{
    Exact exact;
    double T = run_time(run);
    int N0 = static_cast<int>(run.value("N0"));
    exact.legend = "exact probability of extinction by t";
    {
        BirthDeath process{run.value("birth_rate"), run.value("death_rate")};
        exact.points = curve(0.0, end, [&](double t) { return birth_death_recorded_extinction(process, N0, T, t); });
        // The samples stopped at the size limit L never die out: the exact curve, which
        // has no limit, lies above theirs by at most the chance of ever reaching L.
        double L = run.value("limit");
        double reach = birth_death_reach_probability(process, N0, static_cast<int>(L));
        if (reach > 1e-3)
            exact.notes.push_back("the exact curve has no size limit: samples stopped at L = " + exact_text(L) +
                                  " (a share up to " + rounded_text(reach, 2) +
                                  ") never die out, so it may lie above theirs by that much");
        return exact;
    }
}

Exact branching_dieout(const Run& run, double end)
{
    Exact exact;
    double T = run_time(run);
    int N0 = static_cast<int>(run.value("N0"));
    exact.legend = "exact probability of extinction by t";
    std::string no_law = no_law_note(run);
    if (!no_law.empty()) {
        exact.notes.push_back(no_law);
        return exact;
    }
    BranchingLaw law = run.law();
    double lambda = run.value("rate");
    // Past T a sample is followed to its next death only: the law of the size at T
    // gives that tail, by the forward equations, which cost too much for a long run.
    bool tail = end > T && T > 0.0;
    bool tail_known = lambda * T <= LONGEST_SIZE_LAW && N0 <= LARGEST_BRANCHING_START;
    SizeLaw at_T{};
    if (tail && tail_known)
        at_T = branching_size_law(law, lambda, N0, T, SIZE_LAW_STATES);
    double until = tail && !tail_known ? T : end;
    exact.points = curve(0.0, until, [&](double t) {
        return t <= T || T <= 0.0 ? branching_extinct_by(law, lambda, N0, t).value
                                  : branching_recorded_extinction(law, lambda, N0, T, at_T, t);
    });
    if (tail && !tail_known)
        exact.notes.push_back("the exact curve stops at T: past it the law of the size at T is needed, which is "
                              "solved only up to λT = " +
                              exact_text(LONGEST_SIZE_LAW) + " and N_0 = " + std::to_string(LARGEST_BRANCHING_START));
    return exact;
}

// The epidemic's two endings have exact probabilities: a level from t = 0 to `end`.
Exact outbreak_level(const Run& run, double end, bool epidemic)
{
    Exact exact;
    exact.level = true;
    int N = static_cast<int>(run.value("N"));
    if (N > LARGEST_OUTBREAK) {
        exact.notes.push_back("no exact probability: the exact method takes populations up to N = " +
                              std::to_string(LARGEST_OUTBREAK));
        return exact;
    }
    OutbreakFate fate = outbreak_fate(run.value("birth_rate"), run.value("death_rate"),
                                      static_cast<int>(run.value("N0")), N, false);
    double probability = epidemic ? fate.epidemic_probability : fate.extinction_probability;
    if (std::isfinite(probability)) {
        exact.points = {{0.0, probability}, {end, probability}};
        exact.legend = "exact " + std::string(epidemic ? "epidemic" : "extinction") + " probability " +
                       rounded_text(probability, 3);
    }
    return exact;
}

Picture ending_times_picture(const Run& run, const DataTable& table)
{
    bool epidemic = table.file->name == "epidemicx.dat";
    std::string what = epidemic ? "times of the samples that ended in an epidemic"
                       // A sample of a program with two endings may end otherwise.
                       : run.program->headline == HeadlineKind::fate ? "times of the samples that died out"
                                                                     : "extinction times";
    if (table.first.empty())
        return nothing_to_draw(run, table, what, "holds no values: no sample ended this way");
    Picture picture = start_picture(run, table, what, "time t", "share of the samples");
    double samples = run.value("S");
    double end = highest(table.first) * 1.05;
    if (!(end > 0.0))
        end = 1.0;
    std::string ending = epidemic ? "in an epidemic" : "extinct";
    std::string samples_title = "share of the S = " + exact_text(samples) + " samples " + ending + " by t";
    if (run.has("limit"))
        samples_title += " (those stopped at L = " + exact_text(run.value("limit")) + " lower it)";
    Series share = series_of(Role::sample, samples_title, Look::line,
                             empirical_distribution(table.first, samples, end));
    picture.y_high = share.y.back();

    const Model& model = model_of(*run.program);
    Exact exact = model.ending ? model.ending(run, end, epidemic) : Exact{};
    if (!exact.points.empty()) {
        // The band is of the share by t for a curve, of the final share for a level.
        picture.series.push_back(share_band(exact.points, samples, exact.level ? "at the end" : "by t"));
        picture.series.push_back(share);
        picture.series.push_back(
            series_of(Role::theory, exact.legend + ", from " + source_note(run), Look::dashed, exact.points));
        for (std::size_t i = 0; i < exact.points.size(); ++i)
            picture.y_high = std::max(picture.y_high, picture.series[0].high[i]);
    } else {
        picture.series.push_back(share);
    }
    for (const std::string& note : exact.notes)
        picture.notes.push_back(note);
    if (exact.points.empty() && exact.notes.empty())
        picture.notes.push_back("no exact law of the ending times for this model, so no band either");
    picture.x_high = end;
    picture.y_high = std::max(picture.y_high, 0.05);
    return picture;
}

Bins size_bins(const std::vector<double>& sizes)
{
    double low = *std::min_element(sizes.begin(), sizes.end());
    double high = *std::max_element(sizes.begin(), sizes.end());
    double span = high - low + 1.0;
    double width = span <= 60.0 ? 1.0 : std::ceil(span / 50.0);
    return {low, width, static_cast<int>(std::ceil(span / width))};
}

Bins real_bins(const std::vector<double>& values)
{
    double low = *std::min_element(values.begin(), values.end());
    double high = *std::max_element(values.begin(), values.end());
    int count = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(values.size()))), 5, 40);
    if (!(high > low))
        return {low - 0.5, 1.0, 1};
    return {low, (high - low) / count, count};
}

std::vector<double> bin_counts(const std::vector<double>& values, const Bins& bins)
{
    std::vector<double> counts(bins.count, 0.0);
    for (double value : values) {
        // Held within the bins before it becomes an index (values spread past the range
        // of a double give a width that is not finite).
        double position = std::floor((value - bins.low) / bins.width);
        int index = position >= 0.0 ? (position < bins.count ? static_cast<int>(position) : bins.count - 1) : 0;
        counts[static_cast<std::size_t>(index)] += 1.0;
    }
    return counts;
}

// The exact law of the sizes where the theory has it: markovlimit's file holds the
// samples alive at T, twolawmean's every sample's recorded size. Each of the S samples
// falls into a bin with its probability, so a bin's count is binomial.
BinTheory size_law_bins(const Run& run, const DataTable& table, const Bins& bins, bool two_laws)
{
    BinTheory theory;
    std::string no_law = no_law_note(run);
    if (!no_law.empty()) {
        theory.notes.push_back(no_law);
        return theory;
    }
    double lambda = run.value("rate");
    double T = run_time(run);
    int largest = size_law_states(lambda, T, highest(table.first));
    int smallest = 0;
    SizeLaw law;
    if (!two_laws) {
        law = branching_size_law(run.law(), lambda, static_cast<int>(run.value("N0")), T, largest);
        smallest = 1;
    } else {
        TwoLawProcess process{static_cast<std::int32_t>(run.value("K")), lambda, run.law("p"), run.law("q"),
                              static_cast<std::int32_t>(run.value("N0"))};
        // The forward equations need largest * lambda * T / steps well below 1.4.
        law = twolaw_recorded_law(process, T, largest, forward_steps(200.0, 4.0 * largest * lambda * T));
    }
    double samples = run.value("S");
    for (int i = 0; i < bins.count; ++i) {
        int first = static_cast<int>(bins.low + i * bins.width);
        int last = static_cast<int>(first + bins.width - 1.0);
        double mass = 0.0;
        for (int k = std::max(first, 0); k <= last && k < static_cast<int>(law.probability.size()); ++k)
            mass += law.probability[static_cast<std::size_t>(k)];
        bool known = last <= largest && first >= smallest && !law.probability.empty();
        theory.mass.push_back(known ? mass : NAN);
        theory.expected.push_back(known ? samples * mass : NAN);
    }
    theory.label = "exact law: S P(size = k)" + std::string(bins.width == 1.0 ? "" : " summed over the bin") +
                   ", from " + source_note(run);
    if (law.probability.empty())
        theory.notes.push_back("no exact law: the forward equations at these answers pass the work the theory "
                               "takes on");
    else if (largest < highest(table.first))
        theory.notes.push_back("the exact law stops at size " + std::to_string(largest) +
                               ": the forward equations beyond it cost too much");
    return theory;
}

// lifespanpath's individuals alive at T: the expected profile of their ages and
// remaining lives from the renewal equation of the deaths, scaled to the number alive
// in this path, so that the shape is compared.
BinTheory profile_bins(const Run& run, const DataTable& table, const Bins& bins)
{
    BinTheory theory;
    std::string no_law = no_law_note(run);
    if (!no_law.empty()) {
        theory.notes.push_back(no_law);
        return theory;
    }
    double T = run_time(run);
    AgeDependentProcess process{static_cast<float>(run.value("a")), run.law(), static_cast<std::int32_t>(run.value("N0"))};
    if (!(T > 0.0)) {
        theory.notes.push_back("no expected profile: at T = 0 every individual alive is an initial one");
        return theory;
    }
    // A grid much finer than a lifetime (at most 1), coarser for a long T so that the
    // work stays bounded.
    double step = T < 0.1 ? T / 100.0 : std::max(1e-3, T / 20000.0);
    AgeProfile profile = age_profile_at(process, T, step);
    double alive = expected_alive(profile);
    if (!(alive > 0.0)) {
        theory.notes.push_back("no expected profile: the renewal equation up to T = " + exact_text(T) +
                               " passes the grid and the work the theory takes on, or expects nobody alive");
        return theory;
    }
    bool ages = table.file->name == "agex.dat";
    double scale = static_cast<double>(table.first.size()) / alive;
    for (int i = 0; i < bins.count; ++i) {
        double from = bins.low + i * bins.width;
        // The last bin holds the largest value, and the initial individuals' age T.
        double to = i + 1 == bins.count ? from + bins.width + T + 1.0 : from + bins.width;
        double expected = ages ? expected_ages_between(profile, from, to) : expected_remaining_between(profile, from, to);
        theory.expected.push_back(scale * expected);
    }
    theory.label = std::string(ages ? "ages" : "remaining lives") + " expected by the renewal equation, " +
                   std::to_string(table.first.size()) + " alive, from " + source_note(run);
    theory.notes.push_back("no band: the individuals of one path are not independent samples");
    return theory;
}

// The histogram's boxes with the theory's expected count per bin beside them and, where
// the counts are binomial, the band of each.
void add_bin_theory(Picture& picture, const Run& run, const Series& boxes, const BinTheory& theory)
{
    Series expected, band;
    expected.role = Role::theory;
    expected.look = Look::points;
    expected.label = theory.label;
    band.role = Role::band;
    band.look = Look::cells;
    band.label = level_text() + " band of each bin's count of S = " + exact_text(run.value("S")) + " samples";
    for (std::size_t i = 0; i < theory.expected.size(); ++i) {
        if (!std::isfinite(theory.expected[i]))
            continue;
        expected.x.push_back(boxes.x[i]);
        expected.y.push_back(theory.expected[i]);
        picture.y_high = std::max(picture.y_high, theory.expected[i]);
        if (theory.mass.empty())
            continue;
        Band b = binomial_count_band(theory.mass[i], static_cast<long>(run.value("S")), BAND_LEVEL);
        band.x.push_back(boxes.x[i]);
        band.y.push_back(b.low);
        band.high.push_back(b.high);
        picture.y_high = std::max(picture.y_high, b.high);
    }
    if (!band.x.empty())
        picture.series.push_back(band);
    picture.series.push_back(boxes);
    if (!expected.x.empty())
        picture.series.push_back(expected);
    picture.notes.insert(picture.notes.end(), theory.notes.begin(), theory.notes.end());
}

Picture histogram_picture(const Run& run, const DataTable& table)
{
    const std::string& name = table.file->name;
    bool sizes = table.file->shape == FileShape::sizes;
    // A program summed up by its survivors writes the sizes of the samples alive at T.
    bool survivors = run.program->headline == HeadlineKind::limit;
    std::string what = name == "agex.dat"          ? "ages of the individuals alive at the end"
                       : name == "liferemainx.dat" ? "remaining lifetimes of the individuals alive at the end"
                       : survivors                 ? "sizes at T of the samples alive at T"
                                                   : "the size each sample held before its last event";
    if (table.first.empty())
        return nothing_to_draw(run, table, what, "holds no values");
    const char* xlabel = name == "agex.dat"          ? "age at T"
                         : name == "liferemainx.dat" ? "remaining lifetime after T"
                         : survivors                 ? "size at T"
                                                     : "size (0: the sample died out)";
    Picture picture = start_picture(run, table, what, xlabel, sizes ? "samples" : "individuals");
    Bins bins = sizes ? size_bins(table.first) : real_bins(table.first);
    std::vector<double> counts = bin_counts(table.first, bins);
    std::string unit = sizes ? (bins.width == 1.0 ? "samples of each size"
                                                  : "samples per bin of " + exact_text(bins.width) + " sizes")
                             : "individuals per bin of " + rounded_text(bins.width, 3);
    Series boxes;
    boxes.label = unit + " (" + std::to_string(table.first.size()) + " in all)";
    boxes.look = Look::boxes;
    // A size bin covers the integers low .. low + width - 1, drawn centred on them.
    double shift = sizes ? (bins.width - 1.0) / 2.0 : bins.width / 2.0;
    for (int i = 0; i < bins.count; ++i) {
        boxes.x.push_back(bins.low + i * bins.width + shift);
        boxes.y.push_back(counts[static_cast<std::size_t>(i)]);
    }
    picture.box_width = bins.width;
    picture.y_high = highest(counts);

    const Model& model = model_of(*run.program);
    BinTheory theory;
    if (model.bins)
        theory = model.bins(run, table, bins);
    else if (sizes && model.no_sizes[0] != '\0')
        theory.notes.push_back(model.no_sizes);
    else if (!sizes && model.no_lifetimes[0] != '\0')
        theory.notes.push_back(std::string("no expected ") + (name == "agex.dat" ? "ages" : "remaining lifetimes") +
                               " " + model.no_lifetimes);
    else
        theory.notes.push_back("no exact law of these values for this model, so no band either");
    add_bin_theory(picture, run, boxes, theory);
    picture.x_low = bins.low - (sizes ? 0.5 : 0.0);
    picture.x_high = bins.low + bins.count * bins.width - (sizes ? 0.5 : 0.0);
    return picture;
}

Picture picture_of(const Run& run, const DataTable& table)
{
    switch (table.file->shape) {
    case FileShape::staircase_path:
    case FileShape::scaled_path:
    case FileShape::event_path:
        return path_picture(run, table);
    case FileShape::grid_average:
    case FileShape::alive_average:
        return average_picture(run, table);
    case FileShape::ending_times:
        return ending_times_picture(run, table);
    case FileShape::sizes:
    case FileShape::lifetimes:
    // The report and the record are never drawn: the folder's reading leaves them out.
    case FileShape::report:
    case FileShape::record:
        break;
    }
    return histogram_picture(run, table);
}

// Whether a series has a point to draw: finite coordinates, and a finite upper edge
// where it has one.
bool drawable(const Series& series)
{
    for (std::size_t i = 0; i < series.x.size(); ++i)
        if (std::isfinite(series.x[i]) && std::isfinite(series.y[i]) &&
            (series.high.empty() || std::isfinite(series.high[i])))
            return true;
    return false;
}

} // namespace

// The rules the models bind, each drawing on its part of the theory.

Expected pure_birth_expected(const Run& run, double end, bool)
{
    Expected expected;
    int N0 = static_cast<int>(run.value("N0"));
    double lambda = run.value("birth_rate");
    with_variance(expected, end, [&](double t) { return pure_birth_mean(N0, lambda, t); },
                  [&](double t) { return pure_birth_variance(N0, lambda, t); });
    expected.legend = "expected size n_0 e^{λt}";
    return expected;
}

Expected birth_death_expected(const Run& run, double end, bool)
{
    Expected expected;
    int N0 = static_cast<int>(run.value("N0"));
    BirthDeath process{run.value("birth_rate"), run.value("death_rate")};
    with_variance(expected, end, [&](double t) { return birth_death_mean(process, N0, t); },
                  [&](double t) { return birth_death_variance(process, N0, t); });
    expected.legend = "expected size n_0 e^{(λ-μ)t}";
    return expected;
}

Expected logistic_expected(const Run& run, double end, bool)
{
    // The deterministic curve of dn/dt = lambda n (1 - n / K) from n0, for a path that
    // grows at all (0 < n0 < K). The theory library has no logistic model.
    Expected expected;
    double K = run.value("K"), n0 = run.value("N0"), lambda = run.value("birth_rate");
    if (n0 > 0.0 && n0 < K) {
        expected.mean = curve(0.0, end, [&](double t) { return K / (1.0 + (K / n0 - 1.0) * std::exp(-lambda * t)); });
        expected.legend = "deterministic logistic curve K / (1 + (K/n_0 - 1) e^{-λt})";
    } else {
        expected.none = "no logistic curve: it needs 0 < n_0 < K";
    }
    return expected;
}

Expected branching_expected(const Run& run, double end, bool average)
{
    Expected expected;
    int N0 = static_cast<int>(run.value("N0"));
    double lambda = run.value("rate");
    BranchingLaw law = run.law();
    double m = branching_law_mean(law);
    with_variance(expected, end, [&](double t) { return branching_mean(N0, lambda, m, t); },
                  [&](double t) { return branching_variance(law, lambda, N0, t); });
    expected.legend = std::string(average ? "theoretical mean" : "expected size") + " N_0 e^{(m-1)λt}, m = " +
                      rounded_text(m, 6);
    return expected;
}

Expected age_dependent_expected(const Run& run, double end, bool average)
{
    Expected expected;
    AgeDependentProcess process{static_cast<float>(run.value("a")), run.law(), static_cast<int>(run.value("N0"))};
    AgeDependentMoments moments = age_dependent_moments(process, end, renewal_step(end));
    with_variance(expected, end, [&](double t) { return grid_value(moments.mean, t); },
                  [&](double t) { return grid_value(moments.variance, t); });
    return renewal_words(expected, end, average);
}

Expected brood_expected(const Run& run, double end, bool average)
{
    Expected expected;
    BroodProcess process{static_cast<float>(run.value("a")), run.law(), static_cast<int>(run.value("N0"))};
    GridFunction mean = brood_mean(process, end, renewal_step(end));
    expected.mean = curve(0.0, end, [&](double t) { return grid_value(mean, t); });
    return renewal_words(expected, end, average);
}

Expected twolaw_expected(const Run& run, double end, bool)
{
    return twolaw_moments(run, end, false);
}

Expected twolaw_alive_expected(const Run& run, double end)
{
    return twolaw_moments(run, end, true);
}

Exact birth_death_ending(const Run& run, double end, bool)
{
    return birth_death_dieout(run, end);
}

Exact branching_ending(const Run& run, double end, bool)
{
    return branching_dieout(run, end);
}

Exact outbreak_ending(const Run& run, double end, bool epidemic)
{
    return outbreak_level(run, end, epidemic);
}

BinTheory branching_size_bins(const Run& run, const DataTable& table, const Bins& bins)
{
    return size_law_bins(run, table, bins, false);
}

BinTheory twolaw_size_bins(const Run& run, const DataTable& table, const Bins& bins)
{
    return size_law_bins(run, table, bins, true);
}

BinTheory age_profile_bins(const Run& run, const DataTable& table, const Bins& bins)
{
    return profile_bins(run, table, bins);
}

Picture run_picture(const Run& run, const DataTable& table)
{
    Picture picture = picture_of(run, table);
    // A legend lists only what is drawn: a theory or band without a finite point goes.
    std::erase_if(picture.series, [](const Series& series) { return series.role != Role::sample && !drawable(series); });
    return picture;
}

} // namespace plot
