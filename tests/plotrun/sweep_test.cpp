// plotrun on a sweep's folder: runs.tsv read and checked, the layout of the curves, the
// script's series and the theory beside them held against values worked out here, and
// the tool drawing a real sweep of runsweep or refusing a damaged one.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gnuplot_script.h"
#include "json.h"
#include "pictures.h"
#include "run_program.h"
#include "script_parse.h"
#include "series_support.h"
#include "sweep_table.h"
#include "theory/bands.h"

namespace fs = std::filesystem;
using namespace plot;

namespace {

struct ToolRun {
    int status;
    std::string errors;
};

std::string in_quotes(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// `tool` with `arguments` (shell text), its standard error kept.
ToolRun run_tool(const std::string& tool, const std::string& arguments, const fs::path& scratch)
{
    fs::path errors = scratch / (tool + ".err");
    std::string command =
        in_quotes(program_path(tool)) + " " + arguments + " > /dev/null 2> " + in_quotes(errors) + " < /dev/null";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), read_file(errors)};
}

// A sweep of outbreakfate over `plan`, written by runsweep into a fresh OUTDIR.
fs::path outbreak_sweep(const std::string& plan)
{
    fs::path scratch = scratch_folder();
    std::ofstream(scratch / "plan") << plan;
    ToolRun sweep = run_tool("runsweep", "--jobs 2 outbreakfate " + in_quotes(scratch / "plan") + " " +
                                             in_quotes(scratch / "out"),
                             scratch);
    EXPECT_TRUE(sweep.status == 0 || sweep.status == 1) << sweep.errors;
    return scratch / "out";
}

// A sweep of `program` set up as plotrun sets it up: the program's own description,
// kept for the test's length, with its headline columns.
SweepTable sweep_of(const std::string& program)
{
    static std::map<std::string, ProgramDescription> described;
    ProgramDescription& description = described[program];
    EXPECT_EQ(read_description(description_of(program), program, description).message, "");
    SweepTable table;
    start_sweep(description, table);
    return table;
}

SweepTable read_sweep(const fs::path& outdir)
{
    EXPECT_EQ(sweep_program(read_file(outdir / "program.txt")), "outbreakfate");
    SweepTable table = sweep_of("outbreakfate");
    EXPECT_EQ(read_runs_table(read_file(outdir / "runs.tsv"), table).message, "");
    return table;
}

Picture picture_of(const SweepTable& table, const SweepLayout& layout, const std::string& column)
{
    for (std::size_t k = 0; k < table.headlines.size(); ++k)
        if (table.headlines[k].column == column)
            return sweep_picture(table, layout, k);
    ADD_FAILURE() << "no headline " << column;
    return {};
}

// The series of a picture with `role` and `look` in curve `group`, or an empty one.
Series series_in(const Picture& picture, Role role, Look look, int group = 0)
{
    for (const Series& series : picture.series)
        if (series.role == role && series.look == look && series.group == group)
            return series;
    return {};
}


// The extinction probability of the epidemic from n infected in a population of M, by
// the recursion over the states the chain visits: a death with probability
// q = d / ((1 - n/M) b + d) takes it to (n - 1, M - 1), an infection to (n + 1, M).
double extinction(double b, double d, int n, int M, std::map<std::pair<int, int>, double>& known)
{
    if (n == 0)
        return 1.0;
    if (n == M)
        return 0.0;
    auto found = known.find({n, M});
    if (found != known.end())
        return found->second;
    double q = d / ((1.0 - static_cast<double>(n) / M) * b + d);
    double h = q * extinction(b, d, n - 1, M - 1, known) + (1.0 - q) * extinction(b, d, n + 1, M, known);
    known[{n, M}] = h;
    return h;
}

double extinction(double b, double d, int n0, int N)
{
    std::map<std::pair<int, int>, double> known;
    return extinction(b, d, n0, N, known);
}

// The values of one column of runs.tsv by the rows' birth rate, read straight from the
// text, for the runs that exited 0 and have a value.
std::map<double, std::vector<double>> column_by_rate(const std::string& tsv, const std::string& column)
{
    std::vector<std::string> lines = lines_of(tsv);
    auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            out.push_back(field);
        if (line.ends_with("\t"))
            out.push_back("");
        return out;
    };
    std::vector<std::string> header = fields(lines[0]);
    std::size_t at = 0, rate = 0, status = 0;
    for (std::size_t k = 0; k < header.size(); ++k) {
        at = header[k] == column ? k : at;
        rate = header[k] == "birth_rate" ? k : rate;
        status = header[k] == "status" ? k : status;
    }
    std::map<double, std::vector<double>> values;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> row = fields(lines[i]);
        if (row[status] == "0" && !row[at].empty())
            values[std::stod(row[rate])].push_back(std::stod(row[at]));
    }
    return values;
}

} // namespace

// Three infection rates with two seeds each, and a rate the program refuses: the failed
// runs and the empty values are left out and counted, every point is the mean of its
// seeds with its standard error, and the exact probability stands beside it.
TEST(PlotrunSweep, OutbreakCurveHasTheMeansOfItsSeedsAndTheExactProbability)
{
    fs::path outdir = outbreak_sweep("{-1,0.5,1.5,3} 1 1 20 300 {spread 2}\n");
    std::string tsv = read_file(outdir / "runs.tsv");
    SweepTable table = read_sweep(outdir);
    ASSERT_EQ(table.rows.size(), 8u);
    SweepLayout layout;
    ASSERT_EQ(choose_layout(table, layout).message, "");
    EXPECT_EQ(layout.x, 0) << "along the infection rate";
    EXPECT_EQ(layout.curves, -1);
    EXPECT_TRUE(layout.seeds_vary);

    Picture share = picture_of(table, layout, "extinct_share");
    std::map<double, std::vector<double>> runs = column_by_rate(tsv, "extinct_share");
    ASSERT_EQ(runs.size(), 3u) << "the refused rate has no value";
    Series means = series_in(share, Role::sample, Look::line_points);
    Series errors = series_in(share, Role::band, Look::error_bars);
    ASSERT_EQ(means.x.size(), 3u);
    ASSERT_EQ(errors.x.size(), 3u);
    auto rate = runs.begin();
    for (std::size_t i = 0; i < means.x.size(); ++i, ++rate) {
        const std::vector<double>& seeds = rate->second;
        ASSERT_EQ(seeds.size(), 2u);
        double mean = (seeds[0] + seeds[1]) / 2.0;
        double error = std::fabs(seeds[0] - seeds[1]) / 2.0; // the standard error of two runs
        EXPECT_EQ(means.x[i], rate->first);
        EXPECT_NEAR(means.y[i], mean, 1e-9);
        EXPECT_NEAR(errors.y[i], mean - error, 1e-9);
        EXPECT_NEAR(errors.high[i], mean + error, 1e-9);
    }
    EXPECT_EQ(series_in(share, Role::sample, Look::points).x.size(), 6u) << "every run drawn as a mark";
    Series exact = series_in(share, Role::theory, Look::dashed_points);
    ASSERT_EQ(exact.x.size(), 3u);
    for (std::size_t i = 0; i < exact.x.size(); ++i)
        EXPECT_NEAR(exact.y[i], extinction(exact.x[i], 1.0, 1, 20), 1e-9) << "b = " << exact.x[i];
    EXPECT_NE(errors.label.find("± one standard error"), std::string::npos);
    EXPECT_NE(exact.label.find("exact extinction probability"), std::string::npos);
    // Around it the binomial band of the mean share of two runs of S = 300 samples each:
    // the share of 600 samples.
    Series band = series_in(share, Role::band, Look::area);
    ASSERT_EQ(band.x.size(), 3u);
    for (std::size_t i = 0; i < band.x.size(); ++i) {
        theory::Band b = theory::binomial_share_band(exact.y[i], 600, 0.99);
        EXPECT_EQ(band.y[i], b.low);
        EXPECT_EQ(band.high[i], b.high);
        EXPECT_LT(band.y[i], exact.y[i]);
        EXPECT_GT(band.high[i], exact.y[i]);
    }
    EXPECT_TRUE(has_note(share, "2 of the 8 runs left out: 2 failed"));
    // The share's axis starts where the values and the theory do, not at 0.
    double lowest = INFINITY;
    for (const Series& series : share.series)
        for (double y : series.y)
            lowest = std::min(lowest, y);
    EXPECT_GT(share.y_low, lowest - 0.1 * (share.y_high - lowest));

    // The counts are S times the probability; the epidemic's are its complement.
    Series count = series_in(picture_of(table, layout, "epidemic"), Role::theory, Look::dashed_points);
    ASSERT_EQ(count.x.size(), 3u);
    for (std::size_t i = 0; i < count.x.size(); ++i)
        EXPECT_NEAR(count.y[i], 300.0 * (1.0 - extinction(count.x[i], 1.0, 1, 20)), 1e-6) << "b = " << count.x[i];

    // Below the threshold no sample of 300 reaches an epidemic: no mean time there.
    ASSERT_EQ(column_by_rate(tsv, "epidemic_mean_time").count(0.5), 0u);
    Picture times = picture_of(table, layout, "epidemic_mean_time");
    EXPECT_EQ(series_in(times, Role::sample, Look::line_points).x.size(), 2u);
    EXPECT_TRUE(has_note(times, "4 of the 8 runs left out: 2 failed, 2 without this value"));

    // A headline no run has is a picture that says so; and no script names a file for
    // gnuplot to read: every value is written into it.
    SweepTable blank = table;
    for (SweepRow& row : blank.rows)
        row.present[5] = false;
    std::string script = gnuplot_script(sweep_picture(blank, layout, 5), {"a.png", "a.svg"});
    EXPECT_NE(script.find("set label 1 \"no run has this value\""), std::string::npos);
    EXPECT_NE(element_of(parse_script(script), "keyentry").find("8 of the 8 runs left out: 2 failed, 6 without this value"),
              std::string::npos);
    for (std::size_t k = 0; k < table.headlines.size(); ++k)
        EXPECT_EQ(gnuplot_script(sweep_picture(table, layout, k), {"a.png", "a.svg"}).find('\''), std::string::npos);

    // plotrun --series writes each headline's picture as tables, FILE the column's name.
    RunResult tables = run_program("plotrun", "", "", "--series " + in_quotes(outdir));
    EXPECT_EQ(tables.status, 0) << tables.errors;
    std::vector<std::string> headlines;
    for (const std::string& line : lines_of(tables.console))
        if (line.starts_with("picture\t"))
            headlines.push_back(line.substr(8, line.find('\t', 8) - 8));
    EXPECT_EQ(headlines, (std::vector<std::string>{"extinct", "extinct_share", "extinct_mean_time", "epidemic",
                                                   "epidemic_share", "epidemic_mean_time"}));
    EXPECT_NE(tables.console.find("series\textinct_share\ttheory\texact extinction probability\nx\ty\n"),
              std::string::npos);
    EXPECT_NE(tables.console.find("note\textinct_share\t2 of the 8 runs left out: 2 failed\n"), std::string::npos);

    // --series --json: the same pictures, the means' standard errors with both edges.
    RunResult json_run = run_program("plotrun", "", "", "--series --json " + in_quotes(outdir));
    ASSERT_EQ(json_run.status, 0) << json_run.errors;
    Json json;
    std::string error;
    ASSERT_TRUE(parse_json(json_run.console, json, error)) << error;
    std::vector<std::string> files;
    for (const Json& picture : json["pictures"].items)
        files.push_back(picture["file"].text);
    EXPECT_EQ(files, headlines);
    const Json& drawn = json["pictures"].items[1];
    EXPECT_EQ(drawn["notes"].items.at(0).text, "2 of the 8 runs left out: 2 failed");
    bool bars = false;
    for (const Json& series : drawn["series"].items)
        if (series["look"].text == "error_bars") {
            bars = true;
            ASSERT_EQ(series["x"].items.size(), errors.x.size());
            for (std::size_t i = 0; i < errors.x.size(); ++i) {
                EXPECT_EQ(series["y"].items[i].number, errors.y[i]);
                EXPECT_EQ(series["high"].items[i].number, errors.high[i]);
            }
        }
    EXPECT_TRUE(bars);
}

// The tool draws every headline of a sweep into OUTDIR, and nothing else.
TEST(PlotrunSweep, DrawsEveryHeadlineIntoTheSweepFolder)
{
    NEED_GNUPLOT();
    fs::path outdir = outbreak_sweep("{-1,0.5,1.5,3} 1 1 20 300 {spread 2}\n");
    ToolRun plotted = run_tool("plotrun", in_quotes(outdir), outdir.parent_path());
    EXPECT_EQ(plotted.status, 0) << plotted.errors;
    EXPECT_EQ(plotted.errors, "");
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(outdir)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_directory() && name != "program.txt" && name != "version.txt" && name != "plan.txt" &&
            name != "runs.tsv")
            pictures.push_back(name);
    }
    std::sort(pictures.begin(), pictures.end());
    std::vector<std::string> expected;
    for (const char* column : {"epidemic", "epidemic_mean_time", "epidemic_share", "extinct", "extinct_mean_time",
                               "extinct_share"})
        for (const char* extension : {".png", ".svg"})
            expected.push_back(std::string(column) + extension);
    EXPECT_EQ(pictures, expected);
    std::string png = read_file(outdir / "extinct_share.png");
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    std::string svg = read_file(outdir / "extinct_share.svg");
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// Two answers vary: the one with more values along the axis, a curve per value of the
// other, each with its own exact probability; one seed, so each point is its run.
TEST(PlotrunSweep, ACurvePerValueOfTheSecondAnswer)
{
    fs::path outdir = outbreak_sweep("{1,3} 1 1 {10,20,50} 200 5\n");
    SweepTable table = read_sweep(outdir);
    SweepLayout layout;
    ASSERT_EQ(choose_layout(table, layout).message, "");
    EXPECT_EQ(layout.x, 3) << "along the population size";
    EXPECT_EQ(layout.curves, 0) << "a curve per infection rate";
    EXPECT_FALSE(layout.seeds_vary);
    Picture picture = picture_of(table, layout, "extinct_share");
    const double rates[] = {1.0, 3.0};
    for (int curve = 0; curve < 2; ++curve) {
        Series exact = series_in(picture, Role::theory, Look::dashed_points, curve);
        ASSERT_EQ(exact.x.size(), 3u);
        for (std::size_t i = 0; i < exact.x.size(); ++i)
            EXPECT_NEAR(exact.y[i], extinction(rates[curve], 1.0, 1, static_cast<int>(exact.x[i])), 1e-9)
                << "b = " << rates[curve] << ", N = " << exact.x[i];
        Series runs = series_in(picture, Role::sample, Look::line_points, curve);
        EXPECT_EQ(runs.x.size(), 3u);
        EXPECT_EQ(runs.label.rfind("b = " + std::to_string(curve * 2 + 1) + ": ", 0), 0u) << runs.label;
        EXPECT_TRUE(series_in(picture, Role::sample, Look::points, curve).x.empty())
            << "one run per point: no marks of their own";
    }
}

// An OUTDIR named as a command draws the same and runs nothing.
TEST(PlotrunSweep, AFolderNamedAsACommandDrawsAndRunsNothing)
{
    NEED_GNUPLOT();
    fs::path outdir = outbreak_sweep("{1,3} 1 1 {10,20,50} 200 5\n");
    fs::path strange = outdir.parent_path() / "it's \"a\" `touch ran-backquote`;\nsystem('touch ran-system')";
    fs::rename(outdir, strange);
    std::string command = in_quotes(program_path("plotrun")) + " \"$DIR\" 2> /dev/null";
    setenv("DIR", strange.c_str(), 1);
    EXPECT_EQ(std::system(command.c_str()), 0);
    unsetenv("DIR");
    EXPECT_TRUE(fs::exists(strange / "extinct_share.png"));
    for (const fs::path& folder : {outdir.parent_path(), strange, fs::current_path()})
        for (const char* ran : {"ran-backquote", "ran-system"})
            EXPECT_FALSE(fs::exists(folder / ran)) << folder << " " << ran;
}

// The theory beside the headlines that have one, against values worked out here. The
// dieout programs record the extinctions by T and those at the first event of a sample
// alive at T. The Markov law p(0) = p(2) = 1/2 at rate lambda is the linear birth-death
// process with both rates lambda / 2.
TEST(PlotrunSweep, HeadlinesAgainstTheirExactValues)
{
    // One ancestor's line: alpha = P(extinct by t), P(n(t) = 1) = (1 - alpha)(1 - beta).
    auto alpha = [](double lambda, double mu, double t) {
        double E = std::exp((lambda - mu) * t);
        return lambda == mu ? lambda * t / (1 + lambda * t) : mu * (E - 1) / (lambda * E - mu);
    };
    auto recorded = [&](double lambda, double mu, int n0, double T) {
        double a = alpha(lambda, mu, T);
        double E = std::exp((lambda - mu) * T);
        double beta = lambda == mu ? a : lambda * (E - 1) / (lambda * E - mu);
        double one = n0 * std::pow(a, n0 - 1) * (1 - a) * (1 - beta);
        return std::pow(a, n0) + one * mu / (lambda + mu);
    };
    const std::string gainloss =
        "run\tbirth_rate\tdeath_rate\ttime_to_be_simulated\tinitial_size_of_the_process\t"
        "limited_size_for_a_birth_and_death_process\tsamples\trandom_number_seed\tstatus\textinct\textinct_share\t"
        "extinct_mean_time\n"
        "1\t0.5\t1\t2\t2\t1000\t100\t7\t0\t80\t0.8\t0.9\n"
        "2\t1\t1\t2\t2\t1000\t100\t7\t0\t60\t0.6\t1.1\n"
        "3\t2\t1\t2\t2\t1000\t100\t7\t0\t30\t0.3\t1.2\n";
    const std::string dieout =
        "run\trate_of_an_exponential_life_time\tp0\tp2\tp3\ttime_to_be_observed\tinitial_population_size\t"
        "size_limited_to_a_cbp\tsamples\trandom_number_seed\tstatus\textinct\textinct_share\textinct_mean_time\n"
        "1\t1\t0.5\t0.5\t0\t0.5\t1\t1000\t100\t7\t0\t40\t0.4\t0.3\n"
        "2\t1\t0.5\t0.5\t0\t1\t1\t1000\t100\t7\t0\t50\t0.5\t0.5\n"
        "3\t1\t0.5\t0.5\t0\t3\t1\t1000\t100\t7\t0\t70\t0.7\t0.9\n";
    const std::string limit =
        "run\trate_of_an_exponential_life_time\tp0\tp2\tp3\ttime_to_be_observed\tinitial_population_size\t"
        "samples\trandom_number_seed\tstatus\tsurvivors\tsurvivor_share\tsurvivor_mean_size\n"
        "1\t1\t0.5\t0.5\t0\t0.5\t2\t100\t7\t0\t90\t0.9\t2.1\n"
        "2\t1\t0.5\t0.5\t0\t1\t2\t100\t7\t0\t70\t0.7\t2.5\n"
        "3\t1\t0.5\t0.5\t0\t3\t2\t100\t7\t0\t50\t0.5\t4\n";
    const std::string mean =
        "run\trate_of_an_exponential_life_time\tp0\tp2\tp3\ttime_to_be_observed\tinitial_population_size\t"
        "samples\trandom_number_seed\tstatus\taverage_at_T\n"
        "1\t0.5\t0.25\t0.5\t0.25\t1\t2\t100\t7\t0\t2.9\n"
        "2\t1\t0.25\t0.5\t0.25\t1\t2\t100\t7\t0\t4.2\n"
        "3\t2\t0.25\t0.5\t0.25\t1\t2\t100\t7\t0\t9\n";
    auto alive = [&](double T) { return 1.0 - std::pow(alpha(0.5, 0.5, T), 2); };
    struct Case {
        const char* program;
        const std::string& tsv;
        const char* column;
        std::function<double(double)> exact; // of the answer along the axis
    };
    const Case cases[] = {
        {"gainlossdieout", gainloss, "extinct_share", [&](double lambda) { return recorded(lambda, 1.0, 2, 2.0); }},
        {"gainlossdieout", gainloss, "extinct", [&](double lambda) { return 100 * recorded(lambda, 1.0, 2, 2.0); }},
        {"markovdieout", dieout, "extinct_share", [&](double T) { return recorded(0.5, 0.5, 1, T); }},
        // m = 1: the mean stays N0 = 2, held by the samples alive.
        {"markovlimit", limit, "survivor_share", alive},
        {"markovlimit", limit, "survivors", [&](double T) { return 100 * alive(T); }},
        {"markovlimit", limit, "survivor_mean_size", [&](double T) { return 2.0 / alive(T); }},
        // m = 2 * 0.5 + 3 * 0.25 = 1.75.
        {"markovmean", mean, "average_at_T", [](double lambda) { return 2.0 * std::exp(0.75 * lambda); }},
    };
    for (const Case& c : cases) {
        SweepTable table = sweep_of(c.program);
        ASSERT_EQ(read_runs_table(c.tsv, table).message, "") << c.program;
        SweepLayout layout;
        ASSERT_EQ(choose_layout(table, layout).message, "") << c.program;
        Series exact = series_in(picture_of(table, layout, c.column), Role::theory, Look::dashed_points);
        ASSERT_EQ(exact.x.size(), 3u) << c.program << " " << c.column;
        for (std::size_t i = 0; i < exact.x.size(); ++i)
            EXPECT_NEAR(exact.y[i], c.exact(exact.x[i]), 1e-6 * (1 + std::fabs(c.exact(exact.x[i]))))
                << c.program << " " << c.column << " at " << exact.x[i];
    }
    SweepTable table = sweep_of("gainlossdieout");
    ASSERT_EQ(read_runs_table(gainloss, table).message, "");
    SweepLayout layout;
    ASSERT_EQ(choose_layout(table, layout).message, "");
    Picture times = picture_of(table, layout, "extinct_mean_time");
    EXPECT_EQ(series_in(times, Role::theory, Look::dashed_points).x.size(), 0u)
        << "the theory has no mean time of the recorded extinctions";
    EXPECT_TRUE(has_note(times, "no exact mean time of the extinctions")) << "and the picture says so";

    // A sweep over p(0) moves p(4), which is what the law leaves: the title says so.
    SweepTable markov = sweep_of("markovdieout");
    ASSERT_EQ(read_runs_table(dieout.substr(0, dieout.find('\n') + 1) +
                                  "1\t1\t0.2\t0.5\t0\t1\t1\t1000\t100\t7\t0\t40\t0.4\t0.3\n"
                                  "2\t1\t0.4\t0.5\t0\t1\t1\t1000\t100\t7\t0\t50\t0.5\t0.5\n"
                                  "3\t1\t0.8\t0.5\t0\t1\t1\t1000\t100\t7\t0\t90\t0.9\t0.5\n",
                              markov)
                  .message,
              "");
    ASSERT_EQ(choose_layout(markov, layout).message, "");
    Picture over_p0 = picture_of(markov, layout, "extinct_share");
    EXPECT_NE(over_p0.subtitle.find("p(4) = 1 − p(0) − p(2) − p(3) moves with p(0)"), std::string::npos)
        << over_p0.subtitle;
    // At p(0) = 0.8, p(4) = -0.3: no probability law, so no theory there.
    EXPECT_EQ(series_in(over_p0, Role::theory, Look::dashed_points).x, (std::vector<double>{0.2, 0.4}));
    EXPECT_TRUE(has_note(over_p0, "p(0) = 0.8: no theory: p is not a probability law"));
}

// A damaged runs.tsv is refused with its line; the edits are made to a real sweep's.
TEST(PlotrunSweep, RefusesADamagedRunsTableNamingTheLine)
{
    fs::path outdir = outbreak_sweep("{0.5,2} 1 1 20 100 {spread 2}\n");
    std::string tsv = read_file(outdir / "runs.tsv");
    std::vector<std::string> lines = lines_of(tsv);
    ASSERT_EQ(lines.size(), 5u);
    // The text with field `field` (from 0) of line `line` (from 1) replaced.
    auto with_field = [&](std::size_t line, std::size_t field, const std::string& value) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string edited = lines[i];
            if (i + 1 == line) {
                std::size_t from = 0;
                for (std::size_t k = 0; k < field; ++k)
                    from = edited.find('\t', from) + 1;
                std::size_t to = edited.find('\t', from);
                edited.replace(from, to == std::string::npos ? std::string::npos : to - from, value);
            }
            text += edited + "\n";
        }
        return text;
    };
    struct Bad {
        std::string text;
        const char* message;
    };
    const Bad bad[] = {
        {"", "runs.tsv, line 1: the file is empty"},
        {lines[0] + "\n", "runs.tsv, line 1: a header with no run after it"},
        {tsv.substr(0, tsv.size() - 1), "runs.tsv, line 5: the file ends inside this line"},
        {with_field(1, 7, "state"), "runs.tsv, line 1: not the header of a sweep of outbreakfate"},
        {with_field(1, 9, "share"), "runs.tsv, line 1: not the header of a sweep of outbreakfate"},
        {with_field(1, 3, "N"), "runs.tsv, line 1: not the header of a sweep of outbreakfate"},
        {with_field(1, 3, "total_population_size"), "runs.tsv, line 1: not the header of a sweep of outbreakfate"},
        {with_field(3, 0, "1"), "runs.tsv, line 3: column 1 is not run 2"},
        {with_field(3, 1, "fast"), "runs.tsv, line 3: column 2 (birth_rate): not a number"},
        {with_field(4, 2, "nan"), "runs.tsv, line 4: column 3 (death_rate): not a number"},
        {with_field(2, 7, "-1"), "runs.tsv, line 2: column 8 (status): not an exit status"},
        {with_field(5, 9, "0,5"), "runs.tsv, line 5: column 10 (extinct_share): neither a number nor empty"},
        {with_field(5, 13, "inf"), "runs.tsv, line 5: column 14 (epidemic_mean_time): neither a number nor empty"},
        {with_field(4, 9, "0.5\t0.5"), "runs.tsv, line 4: holds 15 fields where the header has 14"},
    };
    for (const Bad& b : bad) {
        SweepTable table = sweep_of("outbreakfate");
        Problem problem = read_runs_table(b.text, table);
        EXPECT_EQ(problem.status, 2) << b.message;
        EXPECT_EQ(problem.message.substr(0, std::string(b.message).size()), b.message) << problem.message;
    }

    // The tool: one line naming the file in its folder, exit 2, nothing drawn; the same
    // for a program.txt that names no program, and for a sweep not yet collected.
    struct Setup {
        std::function<void()> damage;
        const char* message;
    };
    const Setup setups[] = {
        {[&] { std::ofstream(outdir / "runs.tsv") << with_field(2, 1, "1/2"); },
         "runs.tsv, line 2: column 2 (birth_rate): not a number"},
        {[&] { std::ofstream(outdir / "program.txt") << "rm -rf\n"; }, "program.txt, line 1: not the name of a program"},
        {[&] {
             std::ofstream(outdir / "program.txt") << "outbreakfate\n";
             fs::remove(outdir / "runs.tsv");
         }, "runs.tsv: cannot read it: No such file or directory; runsweep"},
    };
    for (const Setup& setup : setups) {
        setup.damage();
        std::size_t entries = std::distance(fs::directory_iterator(outdir), fs::directory_iterator());
        ToolRun plotted = run_tool("plotrun", in_quotes(outdir), outdir.parent_path());
        EXPECT_EQ(plotted.status, 2) << setup.message;
        EXPECT_EQ(plotted.errors.find("plotrun: " + (outdir / setup.message).string()), 0u) << plotted.errors;
        EXPECT_EQ(std::count(plotted.errors.begin(), plotted.errors.end(), '\n'), 1) << plotted.errors;
        EXPECT_EQ(std::distance(fs::directory_iterator(outdir), fs::directory_iterator()), entries)
            << "nothing drawn";
    }
}

// runs.tsv's columns are read by name: a sweep's own header (the answers' keys), the
// header of a sweep written before the columns took the keys, and the columns in another
// order all give the same runs.
TEST(PlotrunSweep, ReadsTheColumnsByTheirNamesOldOrNew)
{
    fs::path outdir = outbreak_sweep("{0.5,2} 1 1 20 100 {spread 2}\n");
    std::string tsv = read_file(outdir / "runs.tsv");
    std::string header = tsv.substr(0, tsv.find('\n'));
    ASSERT_EQ(header, "run\tbirth_rate\tdeath_rate\tN0\tN\tS\tseed\tstatus\textinct\textinct_share\t"
                      "extinct_mean_time\tepidemic\tepidemic_share\tepidemic_mean_time");
    std::string former = "run\tbirth_rate\tdeath_rate\tinitial_size_of_the_process\ttotal_population_size\tsamples\t"
                         "random_number_seed\tstatus\textinct\textinct_share\textinct_mean_time\tepidemic\t"
                         "epidemic_share\tepidemic_mean_time" +
                         tsv.substr(tsv.find('\n'));
    // The status column first and the two rates swapped, on every line.
    std::string moved;
    for (const std::string& line : lines_of(tsv)) {
        std::vector<std::string> cells(1);
        for (char c : line)
            if (c == '\t')
                cells.emplace_back();
            else
                cells.back().push_back(c);
        std::swap(cells[1], cells[2]);
        std::rotate(cells.begin(), cells.begin() + 7, cells.begin() + 8);
        for (std::size_t k = 0; k < cells.size(); ++k)
            moved += (k == 0 ? "" : "\t") + cells[k];
        moved += "\n";
    }
    SweepTable own = sweep_of("outbreakfate");
    ASSERT_EQ(read_runs_table(tsv, own).message, "");
    ASSERT_EQ(own.rows.size(), 4u);
    EXPECT_EQ(own.rows[3].answers[0], 2.0) << "birth_rate";
    for (const std::string& text : {former, moved}) {
        SweepTable table = sweep_of("outbreakfate");
        ASSERT_EQ(read_runs_table(text, table).message, "") << text;
        ASSERT_EQ(table.rows.size(), own.rows.size());
        for (std::size_t i = 0; i < own.rows.size(); ++i) {
            EXPECT_EQ(table.rows[i].answers, own.rows[i].answers) << text;
            EXPECT_EQ(table.rows[i].status, own.rows[i].status) << text;
            EXPECT_EQ(table.rows[i].values, own.rows[i].values) << text;
            EXPECT_EQ(table.rows[i].present, own.rows[i].present) << text;
        }
    }
    // A law's items: the key and the entry now, the law's letter and the entry before.
    const std::string headlines = "status\tsurvivors\tsurvivor_share\tsurvivor_mean_size\n";
    for (const std::string& answers :
         {std::string("run\trate\tlaw0\tlaw2\tlaw3\tT\tN0\tS\tseed\t"),
          std::string("run\trate_of_an_exponential_life_time\tp0\tp2\tp3\ttime_to_be_observed\t"
                      "initial_population_size\tsamples\trandom_number_seed\t")}) {
        SweepTable limit = sweep_of("markovlimit");
        ASSERT_EQ(read_runs_table(answers + headlines + "1\t1\t0.5\t0.25\t0\t0.5\t2\t100\t7\t0\t90\t0.9\t2.1\n", limit)
                      .message,
                  "")
            << answers;
        theory::BranchingLaw law = limit.law(limit.rows[0]);
        EXPECT_EQ(law.p[0], 0.5);
        EXPECT_EQ(law.p[2], 0.25);
        EXPECT_EQ(law.p[4], 0.25);
        EXPECT_EQ(limit.answer(limit.rows[0], "T"), 0.5);
    }

    // A damaged field is named by its own column, wherever it stands.
    std::string damaged = moved;
    damaged.replace(damaged.find('\n') + 1, 1, "x");
    SweepTable table = sweep_of("outbreakfate");
    EXPECT_EQ(read_runs_table(damaged, table).message, "runs.tsv, line 2: column 1 (status): not an exit status");
}

// Nothing to draw a curve along: refused with one line before anything is drawn.
TEST(PlotrunSweep, RefusesASweepWithNoCurveToDraw)
{
    const Case plans[] = {
        {"1.5 1 1 20 100 {spread 3}\n", "runs.tsv: only the seed varies over its 3 runs, so there is no curve"},
        {"1.5 1 1 20 100 9\n", "runs.tsv: no answer varies over its 1 run, so there is no curve"},
        {"{1,2} {1,2} 1 {10,20} 50 9\n", "runs.tsv: 3 answers vary (birth_rate, death_rate, N)"},
    };
    for (const Case& plan : plans) {
        fs::path outdir = outbreak_sweep(plan.answers);
        ToolRun plotted = run_tool("plotrun", in_quotes(outdir), outdir.parent_path());
        EXPECT_EQ(plotted.status, 2) << plan.answers;
        EXPECT_EQ(plotted.errors.find("plotrun: " + outdir.string() + "/" + plan.expected), 0u) << plotted.errors;
        EXPECT_EQ(std::count(plotted.errors.begin(), plotted.errors.end(), '\n'), 1) << plotted.errors;
        for (const auto& entry : fs::directory_iterator(outdir))
            EXPECT_FALSE(entry.path().extension() == ".png" || entry.path().extension() == ".svg") << entry.path();
    }
}
