// The pictures' series without gnuplot: the report recognised and read, the result files
// checked, and what each picture draws (the samples, the theory, the bands) and says it
// leaves out, held against the models' formulas and the bands' quantiles worked out
// here by other routes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gnuplot_script.h"
#include "run_files.h"
#include "json.h"
#include "run_record.h"
#include "run_program.h"
#include "run_report.h"
#include "script_parse.h"
#include "series_support.h"
#include "theory/twolaw.h"

namespace fs = std::filesystem;
using namespace plot;

namespace {

// A run of `program` read as the pictures read it, every file checked.
struct ReadRun {
    std::unique_ptr<ProgramDescription> program = std::make_unique<ProgramDescription>();
    plot::Run run;
    std::vector<ResultFile> files;
    std::vector<DataTable> tables;
    fs::path folder;
};

std::unique_ptr<ReadRun> read_run(const std::string& program, const std::string& answers)
{
    auto read = std::make_unique<ReadRun>();
    RunResult result = run_program(program, answers);
    EXPECT_EQ(result.status, 0) << program << " " << answers << ": " << result.errors;
    read->folder = result.folder;
    EXPECT_EQ(read_description(description_of(program), program, *read->program).message, "");
    EXPECT_EQ(read_report(read_file(result.folder / "datax.dat"), *read->program, read->run).message, "");
    for (const FileDescription& file : read->program->files)
        if (drawn(file.shape))
            read->files.push_back({file.name, file.shape, file.integer});
    read->tables.resize(read->files.size());
    for (std::size_t i = 0; i < read->files.size(); ++i)
        EXPECT_EQ(read_table(read_file(result.folder / read->files[i].name), read->files[i], read->tables[i]).message,
                  "")
            << read->files[i].name;
    EXPECT_EQ(check_counts(read->run, read->tables).message, "");
    return read;
}

// The pictures of a run of `program` on `answers`.
Drawing drawing_after(const std::string& program, const std::string& answers)
{
    RunResult result = run_program(program, answers);
    EXPECT_EQ(result.status, 0) << program << " " << answers << ": " << result.errors;
    Drawing drawing = drawing_of(result.folder);
    EXPECT_EQ(drawing.problem.message, "") << program;
    return drawing;
}

// The picture of `file` after a run of `program` on `answers`, or in a folder.
Picture picture_after(const std::string& program, const std::string& answers, const std::string& file)
{
    return picture_of(drawing_after(program, answers), file);
}

Picture picture_in(const fs::path& folder, const std::string& file)
{
    return picture_of(drawing_of(folder), file);
}

// Every point of a series lies on `curve`.
void expect_on_curve(const Series* series, const auto& curve, const char* what, double tolerance = 1e-8)
{
    ASSERT_NE(series, nullptr) << what;
    ASSERT_GE(series->x.size(), 100u) << what;
    for (std::size_t i = 0; i < series->x.size(); ++i) {
        double expected = curve(series->x[i]);
        EXPECT_NEAR(series->y[i], expected, tolerance * (1.0 + std::fabs(expected))) << what << " at t = " << series->x[i];
    }
}

// The central quantiles of the binomial law (n, q) at 99 %, by the recurrence
// P(k + 1) = P(k) (n - k) / (k + 1) q / (1 - q), as counts.
std::pair<double, double> binomial_quantiles(double q, long n)
{
    if (q <= 0.0)
        return {0.0, 0.0};
    if (q >= 1.0)
        return {static_cast<double>(n), static_cast<double>(n)};
    long double mass = std::pow(1.0L - q, static_cast<long double>(n)), cumulative = 0.0L;
    long low = -1, high = -1;
    for (long k = 0; k <= n; ++k) {
        cumulative += mass;
        if (low < 0 && cumulative >= 0.005L)
            low = k;
        if (high < 0 && cumulative >= 0.995L)
            high = k;
        mass = mass * static_cast<long double>(n - k) / static_cast<long double>(k + 1) * q / (1.0L - q);
    }
    return {static_cast<double>(low), static_cast<double>(high)};
}

} // namespace

// Every program's report is recognised, and the answers that made the run are the ones
// the report shows, in the order asked, so a sweep's answers.txt takes their place.
TEST(PlotrunReport, RecognisesEveryProgramAndItsAnswersInOrder)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult result = run_program(program, example_answers(program));
        ASSERT_EQ(result.status, 0) << program;
        std::string report = read_file(result.folder / "datax.dat");
        EXPECT_EQ(report_program(report, suite_catalogue()), program);
        ProgramDescription description;
        ASSERT_EQ(read_description(description_of(program), program, description).message, "") << program;
        plot::Run run;
        ASSERT_EQ(read_report(report, description, run).message, "") << program;
        EXPECT_FALSE(run.exact());
        Problem problem = take_answers(example_answers(program), run);
        EXPECT_EQ(problem.message, "") << program;
        EXPECT_TRUE(run.exact()) << program;
    }
}

TEST(PlotrunReport, ExactAnswersReplaceTheRoundedOnes)
{
    auto read = read_run("markovpath", "1 0.3333333 0.5 0.1 1 1 1");
    plot::Run& run = read->run;
    EXPECT_EQ(run.law().p[0], 0.333);
    ASSERT_EQ(take_answers("1 0.3333333 0.5\n0.1 1 1 1\n", run).message, "");
    EXPECT_EQ(run.law().p[0], 0.3333333);
    EXPECT_EQ(run.value("seed"), 1.0);
    // The legend says where the theory's values come from; without the run's record
    // they come from an answers.txt where there is one.
    fs::remove(read->folder / "run.json");
    std::ofstream(read->folder / "answers.txt") << "1 0.3333333 0.5 0.1 1 1 1\n";
    Drawing drawing = drawing_of(read->folder);
    const Picture& path = picture_of(drawing, "samplex.dat");
    EXPECT_NE(series_of(path, Role::theory, "the exact answers of answers.txt"), nullptr);
    EXPECT_NE(path.subtitle.find("p = (0.3333333, 0, 0.5, 0.1, 0.0666667)"), std::string::npos) << path.subtitle;

    const Case refused[] = {
        {"1 0.3333333 0.5 0.1 1 1", "holds 6 answers; markovpath asks for 7"},
        {"1 0.3333333 0.5 0.1 1 1 1 1", "holds 8 answers"},
        {"1 0.3333333 x 0.1 1 1 1", "answers.txt, item 3: not a number"},
        {"1 0.3333333 0.5 0.1 1 1 1e", "answers.txt, item 7: not a number"},
        {"1 0.3333333 0.5 0.1 1 1 nan", "item 7: not a number"},
        // The answers of another run: a seed, or a rate beyond the report's rounding.
        {"1 0.3333333 0.5 0.1 1 1 2", "item 7: does not agree with \"Random number seed\""},
        {"1 0.34 0.5 0.1 1 1 1", "item 2: does not agree with \"p(0)\""},
    };
    for (const Case& bad : refused) {
        plot::Run again;
        ASSERT_EQ(read_report(read_file(read->folder / "datax.dat"), *read->program, again).message, "");
        Problem problem = take_answers(bad.answers, again);
        EXPECT_EQ(problem.status, 2) << bad.answers;
        EXPECT_NE(problem.message.find(bad.expected), std::string::npos) << bad.answers << ": " << problem.message;
        EXPECT_FALSE(again.exact());
    }
}

TEST(PlotrunReport, RefusesWhatIsNoReportOfTheSuite)
{
    RunResult result = run_program("gainlosspath", "1 1 1 1 1");
    std::string report = read_file(result.folder / "datax.dat");
    ProgramDescription description;
    ASSERT_EQ(read_description(description_of("gainlosspath"), "gainlosspath", description).message, "");
    struct Bad {
        std::string text;
        const char* message;
    };
    const Bad bad[] = {
        {"", "datax.dat, line 1: the report is empty"},
        {"hello\n", "datax.dat, line 1: not the title"},
        {"      << Linear birth and death process of another kind >>\n\n", "datax.dat, line 1: not the title"},
        // A report cut before the seed's line.
        {report.substr(0, report.find(" Random")), "ends without a number for \"Random number seed\""},
    };
    for (const Bad& case_ : bad) {
        plot::Run run;
        Problem problem = read_report(case_.text, description, run);
        EXPECT_EQ(problem.status, 2) << case_.text;
        EXPECT_NE(problem.message.find(case_.message), std::string::npos) << problem.message;
    }
    EXPECT_EQ(report_program("      << Linear birth and death process of another kind >>\n", suite_catalogue()), "");
}

TEST(PlotrunFiles, RefusesDamagedFilesNamingTheLine)
{
    // The shapes and column kinds as the programs describe these files.
    const ResultFile staircase{"samplex.dat", FileShape::staircase_path, {false, true}};
    const ResultFile scaled{"samplex.dat", FileShape::scaled_path, {false, false}};
    const ResultFile grid{"averagex.dat", FileShape::grid_average, {false, false}};
    const ResultFile times{"extinctx.dat", FileShape::ending_times, {false}};
    const ResultFile sizes{"distx.dat", FileShape::sizes, {true}};
    std::string full_grid = "0.0\t 5\n";
    for (int k = 1; k <= 10000; ++k)
        full_grid += "0.001\t 5.000000\n";
    struct Bad {
        const ResultFile* file;
        std::string text;
        const char* message;
    };
    const Bad bad[] = {
        {&staircase, "0.000\t          1\n0.416\t          1\n0.416\t          2", "samplex.dat, line 3: the file ends inside"},
        {&staircase, "0.000\t          1\n0.416\t          1\n", "samplex.dat, line 2: a jump with one line"},
        {&staircase, "0.000\t          1\n0.416\t          1\n0.417\t          2\n", "line 3: the two lines of a jump"},
        {&staircase, "0.000\t          1\n0.416\t          1\n0.416\t        2.5\n", "line 3: not a line of two"},
        {&staircase, "0.000\t          1\n0.416\t          1\n0.416\t          2 3\n", "line 3: more than two"},
        {&staircase, "0.000\t          1\n0.416\n0.416\t          2\n", "line 2: not a line of two"},
        {&staircase, "0.500\t          1\n", "line 1: the first line is not at time 0"},
        {&staircase, "", "line 1: the file is empty"},
        {&staircase, "0.000\t 1\n0.5\t 1\n0.5\t 2\n0.4\t 2\n0.4\t 3\n", "line 4: the time goes back"},
        {&scaled, "0.000\t 1\n0.5\t 0.9\n0.5\t inf\n", "line 3: not a line of two"},
        {&grid, full_grid.substr(0, full_grid.size() - 16), "averagex.dat, line 10000: the file ends after 10000"},
        {&grid, full_grid + "0.001\t 5.000000\n", "line 10002: the file ends after 10002"},
        {&times, "0.5\n0x10\n", "extinctx.dat, line 2: not a number"},
        {&times, "0.5\nplot 'x'\n", "extinctx.dat, line 2: not a number"},
        {&times, "0.5\n1,5\n", "line 2: not a number"},
        {&sizes, "3\n-1\n", "distx.dat, line 2: a negative size"},
        {&sizes, "3\n1.5\n", "distx.dat, line 2: not a number"},
    };
    for (const Bad& case_ : bad) {
        DataTable table;
        Problem problem = read_table(case_.text, *case_.file, table);
        EXPECT_EQ(problem.status, 2) << case_.message;
        EXPECT_NE(problem.message.find(case_.message), std::string::npos) << case_.message << ": " << problem.message;
    }
    DataTable table;
    EXPECT_EQ(read_table(full_grid, grid, table).message, "");
    EXPECT_EQ(table.first.size(), 10001u);
    EXPECT_EQ(read_table("", times, table).message, "") << "a file no sample reached is empty, not damaged";
}

TEST(PlotrunFiles, CountsAgreeWithTheReport)
{
    auto fate = read_run("outbreakfate", "2 1 1 10 20 1");
    fate->tables[1].first.pop_back();
    EXPECT_NE(check_counts(fate->run, fate->tables).message.find("do not add up to the report's samples"),
              std::string::npos);

    auto limit = read_run("markovlimit", "1 0.25 0.5 0.25 2 1 50 1");
    limit->tables[0].first.pop_back();
    EXPECT_NE(check_counts(limit->run, limit->tables).message.find("another number of samples not extinct"),
              std::string::npos);

    auto mean = read_run("lifespanmean", "2 0.2 0.2 0.3 0.2 1 3 20 1");
    mean->tables[0].first.push_back(3);
    EXPECT_NE(check_counts(mean->run, mean->tables).message.find("distx.dat, line 22: the file holds 21 lines"),
              std::string::npos);

    auto ages = read_run("lifespanpath", "2 0.2 0.2 0.3 0.2 1 5 1");
    ages->tables[2].first.push_back(0.5);
    EXPECT_NE(check_counts(ages->run, ages->tables).message.find("liferemainx.dat lists"), std::string::npos);
}

// The paths: the file itself drawn, and the expected size n0 e^{lambda t} and its kin
// as a curve beside it; the time axis runs to T, which is marked.
TEST(PlotrunSeries, PathsWithTheirExpectedSize)
{
    Picture yule = picture_after("yulepath", "2 1 3 7", "samplex.dat");
    const Series* path = series_of(yule, Role::sample);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->file, "samplex.dat");
    EXPECT_NE(series_of(yule, Role::theory, "the exact answers of run.json"), nullptr);
    expect_on_curve(series_of(yule, Role::theory), [](double t) { return 3.0 * std::exp(2.0 * t); }, "yulepath");
    EXPECT_GE(series_of(yule, Role::theory)->x.back(), 1.0) << "the curve spans the time observed";
    ASSERT_EQ(yule.marks.size(), 1u);
    EXPECT_EQ(yule.marks[0].x, 1.0);
    EXPECT_EQ(yule.marks[0].label, "T = 1");
    EXPECT_GT(yule.x_high, std::max(1.0, path->x.back())) << "the last jump inside the frame";

    expect_on_curve(series_of(picture_after("gainlosspath", "1.5 0.5 2 4 3", "samplex.dat"), Role::theory),
                    [](double t) { return 4.0 * std::exp(t); }, "gainlosspath");
    expect_on_curve(series_of(picture_after("logisticpath", "10 1 10 1 1", "samplex.dat"), Role::theory),
                    [](double t) { return 10.0 / (1.0 + 9.0 * std::exp(-t)); }, "logisticpath");
    // m = 2 * 0.5 + 3 * 0.25 = 1.75.
    expect_on_curve(series_of(picture_after("markovpath", "1 0.25 0.5 0.25 1 2 1", "samplex.dat"),
                              Role::theory),
                    [](double t) { return 2.0 * std::exp(0.75 * t); }, "markovpath");

    Picture outbreak = picture_after("outbreakpath", "10 2 1 1 1", "samplex.dat");
    EXPECT_EQ(outbreak.series.size(), 1u) << "the epidemic path has no curve";
    EXPECT_TRUE(has_note(outbreak, "no expected path")) << "and says so";
    EXPECT_TRUE(outbreak.marks.empty()) << "it has no T";

    Picture events = picture_after("lifespanpath", "2 0.2 0.2 0.3 0.2 1 5 1", "samplex.dat");
    EXPECT_EQ(series_of(events, Role::sample)->look, Look::steps) << "one line per event: the size holds until the next";
}

// markovscaled: the normalised path from its second line on (the first is the size
// itself), with the line at 1 only when m is not 1, and a note when it is.
TEST(PlotrunSeries, ScaledPathHasItsMeanOnlyWhenMIsNotOne)
{
    Picture growing = picture_after("markovscaled", "1 0.25 0.5 0.25 3 5 1", "samplex.dat");
    EXPECT_EQ(series_of(growing, Role::sample)->first_line, 2u);
    EXPECT_NE(series_of(growing, Role::theory, "its mean, 1"), nullptr);
    // p(0) = p(2) = 0.5: m = 1, normalised by lambda sigma^2 t / 2, no line.
    Picture critical = picture_after("markovscaled", "1 0.5 0.5 0 3 5 1", "samplex.dat");
    EXPECT_EQ(series_of(critical, Role::theory), nullptr);
    EXPECT_TRUE(has_note(critical, "no mean line"));
}

// markovmean: the mean of S samples against N0 e^{(m-1)t}, inside the band
// mean -+ z sqrt(Var / S), Var = N0 E (E - 1)(sigma^2 / (m - 1) + m - 1).
TEST(PlotrunSeries, AverageWithTheTheoreticalMeanAndItsBand)
{
    Picture mean = picture_after("markovmean", "1 0.25 0.5 0.25 2 5 20 1", "averagex.dat");
    EXPECT_NE(series_of(mean, Role::sample, "S = 20 samples"), nullptr);
    expect_on_curve(series_of(mean, Role::theory), [](double t) { return 5.0 * std::exp(0.75 * t); }, "markovmean");
    const Series* band = series_of(mean, Role::band, "99 % band of the mean of S = 20 samples");
    ASSERT_NE(band, nullptr);
    // m = 1.75; sigma^2 = 4 * 0.5 + 9 * 0.25 - 1.75^2 = 1.1875.
    for (std::size_t i = 0; i < band->x.size(); i += 30) {
        double E = std::exp(0.75 * band->x[i]);
        double half = 2.5758293035489004 * std::sqrt(5.0 * E * (E - 1.0) * (1.1875 / 0.75 + 0.75) / 20.0);
        EXPECT_NEAR(band->y[i], 5.0 * E - half, 1e-8 * E);
        EXPECT_NEAR(band->high[i], 5.0 * E + half, 1e-8 * E);
    }

    // Two laws: the means by the forward equations, of every sample and of those alive,
    // at T those of the law of the size at T.
    Drawing twolaw = drawing_after("twolawmean", "50 1 0.25 0.5 0.25 0.5 0.3 0.1 3 5 20 1");
    theory::TwoLawProcess process{50, 1.0, {{0.25, 0.0, 0.5, 0.25, 0.0}}, {{0.5, 0.0, 0.3, 0.1, 0.1}}, 5};
    theory::SizeLaw at_T = theory::twolaw_size_law(process, 3.0, 2000, 24000);
    double all = 0.0;
    for (std::size_t n = 1; n < at_T.probability.size(); ++n)
        all += n * at_T.probability[n];
    double alive = all / (1.0 - at_T.probability[0]);
    for (const char* file : {"averagex.dat", "caveragex.dat"}) {
        Picture picture = picture_of(twolaw, file);
        const Series* mean = series_of(picture, Role::theory, "by the forward equations");
        ASSERT_NE(mean, nullptr) << file;
        EXPECT_EQ(mean->x.back(), 3.0);
        EXPECT_NEAR(mean->y.back(), file[0] == 'a' ? all : alive, 1e-6 * all) << file;
        EXPECT_NE(series_of(picture, Role::band, "99 % band of the mean of"), nullptr) << file;
    }
}

// Extinction times: the empirical distribution function, a step at each time of the
// file and ending at the share of S the file holds, against the exact probability of
// extinction by t and inside the binomial band of S samples around it.
TEST(PlotrunSeries, ExtinctionTimesAgainstTheExactLawAndItsBand)
{
    auto dieout = read_run("gainlossdieout", "1 2 1000 1 1000 20 1");
    Picture picture = picture_in(dieout->folder, "extinctx.dat");
    const Series* share = series_of(picture, Role::sample);
    ASSERT_NE(share, nullptr);
    const DataTable& times = dieout->tables[0];
    ASSERT_EQ(share->x.size(), 2 * times.first.size() + 2);
    EXPECT_DOUBLE_EQ(share->y.back(), static_cast<double>(times.first.size()) / 20.0);
    std::vector<double> sorted = times.first;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(share->x[2 * i + 1], sorted[i]);
        EXPECT_NEAR(share->y[2 * i + 2] - share->y[2 * i + 1], 1.0 / 20.0, 1e-9) << "a step of 1/S at each time";
    }
    EXPECT_NE(share->label.find("L = 1000"), std::string::npos) << "the size limit in the legend";
    // Before T: one line's extinction probability mu (E - 1) / (lambda E - mu), E = e^{-t}.
    expect_on_curve(series_of(picture, Role::theory), [](double t) {
        double E = std::exp(-t);
        return 2.0 * (E - 1.0) / (E - 2.0);
    }, "gainlossdieout");

    // Markov branching with p(0) = 1: every death leaves nothing, so N0 = 2 lines are all
    // extinct by t with probability (1 - e^{-t})^2; the band holds the quantiles of the
    // binomial law of 30 samples there.
    Picture markov = picture_after("markovdieout", "1 1 0 0 10 2 1000 30 1", "extinctx.dat");
    auto lines_extinct = [](double t) { return std::pow(1.0 - std::exp(-t), 2.0); };
    expect_on_curve(series_of(markov, Role::theory), lines_extinct, "markovdieout", 1e-7);
    const Series* band = series_of(markov, Role::band, "99 % band of the share of S = 30 samples");
    ASSERT_NE(band, nullptr);
    for (std::size_t i = 0; i < band->x.size(); i += 17) {
        auto [low, high] = binomial_quantiles(lines_extinct(band->x[i]), 30);
        EXPECT_DOUBLE_EQ(band->y[i] * 30.0, low) << "t = " << band->x[i];
        EXPECT_DOUBLE_EQ(band->high[i] * 30.0, high) << "t = " << band->x[i];
    }

    // outbreakfate: the exact probabilities of both endings, which add up to 1.
    Drawing fate = drawing_after("outbreakfate", "2 1 1 10 20 1");
    double q_extinct = series_of(picture_of(fate, "extinctx.dat"), Role::theory)->y[0];
    double q_epidemic = series_of(picture_of(fate, "epidemicx.dat"), Role::theory)->y[0];
    EXPECT_NEAR(q_extinct + q_epidemic, 1.0, 1e-12);
    EXPECT_GT(q_extinct, 0.5) << "the epidemic needs the infected to reach everybody";
    EXPECT_NE(series_of(picture_of(fate, "extinctx.dat"), Role::band, "at the end"), nullptr);
}

// Left out, and said so: outbreakfate above the largest population the exact method
// takes, markovdieout's tail past T for a long run, a size limit that the samples reach.
TEST(PlotrunSeries, TheoryLeftOutIsNamedInANote)
{
    Picture fate = picture_after("outbreakfate", "2 1 1 1500 20 1", "extinctx.dat");
    EXPECT_EQ(series_of(fate, Role::theory), nullptr);
    EXPECT_EQ(series_of(fate, Role::band), nullptr);
    EXPECT_TRUE(has_note(fate, "populations up to N = 1000"));

    // lambda T = 51: the exact curve stops at T, short of the frame's end.
    Picture dieout = picture_after("markovdieout", "1 0.5 0.5 0 51 1 1000 5000 1", "extinctx.dat");
    const Series* exact = series_of(dieout, Role::theory);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->x.back(), 51.0);
    EXPECT_GT(dieout.x_high, 51.0);
    EXPECT_TRUE(has_note(dieout, "stops at T"));

    // Births twice as likely as deaths: from one individual the size reaches L = 5 with
    // probability (1 - 1/2) / (1 - 1/32) = 16/31.
    Picture limited = picture_after("gainlossdieout", "2 1 5 1 5 50 1", "extinctx.dat");
    EXPECT_TRUE(has_note(limited, "a share up to 0.52"));
}

// A law that is not a probability law describes no process: every picture of its run
// draws the samples alone and says why, and lists no band or theory it does not draw
// (markovmean's band of such a law had no finite point). A remainder below 0 by
// rounding alone is no such law.
TEST(PlotrunSeries, NoTheoryForALawThatIsNoProbabilityLaw)
{
    struct LawRun {
        const char* program;
        const char* answers;
    };
    const LawRun runs[] = {
        {"markovmean", "1 0.7 0.5 0.25 2 5 100 7"},       // p(4) = -0.45
        {"markovdieout", "1 0.7 0.5 0.25 2 5 100 200 7"}, // the same law
        {"markovlimit", "1 0.5 0.5 0.5 2 5 200 7"},       // p(4) = -0.5
        {"markovscaled", "1 0.7 0.5 0.25 2 5 7"},
        {"lifespanpath", "1 -0.5 0 1.5 0 1 3 1"},         // p(0) below 0, p(2) above 1
        {"twolawmean", "5 1 0.25 0.5 0.25 0.9 0.25 0.25 1 4 20 1"}, // q(4) = -0.4
    };
    for (const LawRun& run : runs) {
        Drawing drawing = drawing_after(run.program, run.answers);
        for (const Picture& picture : drawing.pictures) {
            if (!picture.empty.empty())
                continue;
            EXPECT_EQ(series_of(picture, Role::theory), nullptr) << run.program << " " << picture.file;
            EXPECT_EQ(series_of(picture, Role::band), nullptr) << run.program << " " << picture.file;
            EXPECT_TRUE(has_note(picture, "is not a probability law")) << run.program << " " << picture.file;
        }
    }
    Picture rounded = picture_after("markovmean", "1 0.3 0.3 0.4 2 5 100 7", "averagex.dat");
    EXPECT_NE(series_of(rounded, Role::theory), nullptr) << "1 - 0.3 - 0.3 - 0.4 is -5.6e-17 in doubles";
    EXPECT_NE(series_of(rounded, Role::band), nullptr);
}

// Sizes at T: a histogram of the file, with the exact law as points inside each bin's
// band. With p(0) = 1 each of the N0 = 3 individuals is alive at T = 1 with
// probability e^{-1}, so the size at T is binomial.
TEST(PlotrunSeries, SizeHistogramWithTheExactLawAndItsBand)
{
    auto limit = read_run("markovlimit", "1 1 0 0 1 3 300 1");
    Picture picture = picture_in(limit->folder, "distx.dat");
    const Series* counts = series_of(picture, Role::sample);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->look, Look::boxes);
    EXPECT_EQ(picture.box_width, 1.0) << "one bin per size";
    const std::vector<double>& sizes = limit->tables[0].first;
    double total = 0.0;
    for (std::size_t i = 0; i < counts->x.size(); ++i) {
        total += counts->y[i];
        EXPECT_EQ(counts->y[i], static_cast<double>(std::count(sizes.begin(), sizes.end(), counts->x[i])));
    }
    EXPECT_EQ(total, static_cast<double>(sizes.size()));
    const Series* exact = series_of(picture, Role::theory);
    const Series* band = series_of(picture, Role::band, "99 % band of each bin's count of S = 300 samples");
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->x.size(), exact->x.size());
    double p = std::exp(-1.0);
    for (std::size_t i = 0; i < exact->x.size(); ++i) {
        int k = static_cast<int>(exact->x[i]);
        double binomial = (k == 1 ? 3.0 : k == 2 ? 3.0 : 1.0) * std::pow(p, k) * std::pow(1.0 - p, 3 - k);
        EXPECT_NEAR(exact->y[i], 300.0 * binomial, 1e-4) << "size " << k;
        auto [low, high] = binomial_quantiles(binomial, 300);
        EXPECT_NEAR(band->y[i], low, 1e-9) << "size " << k;
        EXPECT_NEAR(band->high[i], high, 1e-9) << "size " << k;
    }

    // A wide spread of sizes is binned, every sample in some bin; the age-dependent
    // process has no exact law, and the picture says so.
    Picture binned = picture_after("lifespanmean", "2 0.2 0.2 0.3 0.2 1 3 300 1", "distx.dat");
    total = 0.0;
    for (double count : series_of(binned, Role::sample)->y)
        total += count;
    EXPECT_EQ(total, 300.0);
    EXPECT_EQ(series_of(binned, Role::theory), nullptr);
    EXPECT_TRUE(has_note(binned, "no exact law of the size"));
}

TEST(PlotrunSeries, EmptyFileSaysItHoldsNoValues)
{
    // No sample dies out: a T of 0 leaves extinctx.dat empty.
    Picture picture = picture_after("gainlossdieout", "1 2 0 1 1000 5 1", "extinctx.dat");
    EXPECT_EQ(picture.empty, "extinctx.dat holds no values: no sample ended this way");
    EXPECT_TRUE(picture.series.empty());
}

// With a = 1 the lifetimes are uniform on (0, 1], and up to t = 1 the mean size from one
// newborn solves M' = m M - 1, so M(t) = 1/m + (1 - 1/m) e^{mt}; here m = 1.8 and N0 = 3.
TEST(PlotrunSeries, AgeDependentMeanFromTheRenewalEquation)
{
    Picture picture = picture_after("lifespanmean", "1 0.2 0.2 0.3 0.2 1 3 20 1", "averagex.dat");
    double m = 1.8;
    expect_on_curve(series_of(picture, Role::theory),
                    [&](double t) { return 3.0 * (1.0 / m + (1.0 - 1.0 / m) * std::exp(m * t)); },
                    "lifespanmean", 2e-3);
    EXPECT_NE(series_of(picture, Role::band, "band of the mean of S = 20"), nullptr);
}

// The run's record: exact answers in the title and the theory where the report rounds
// them (Birth rate =0.000), and only the files the last run wrote.
TEST(PlotrunSeries, TheRunRecordGivesExactAnswersAndTheFilesOfTheLastRun)
{
    RunResult run = run_program("gainlosspath", "0.0004 0.0001 2000 10 3");
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(fs::exists(run.folder / "run.json"));
    // An older program's file left in the folder.
    std::ofstream(run.folder / "averagex.dat") << "0 1\n";
    Drawing exact = drawing_of(run.folder);
    ASSERT_EQ(exact.problem.message, "");
    Picture path = picture_of(exact, "samplex.dat");
    EXPECT_NE(path.subtitle.find("λ = 0.0004, μ = 0.0001, T = 2000, n_0 = 10, seed = 3"), std::string::npos)
        << path.subtitle;
    const Series* expected = series_of(path, Role::theory, "from the exact answers of run.json");
    ASSERT_NE(expected, nullptr);
    // E n(t) = 10 e^{0.0003 t}, 10 e^{0.6} = 18.22 at T.
    for (std::size_t i = 0; i < expected->x.size(); i += 50)
        EXPECT_NEAR(expected->y[i], 10.0 * std::exp(0.0003 * expected->x[i]), 1e-9);
    EXPECT_NEAR(series_of(path, Role::theory)->y.back(), 10.0 * std::exp(0.0003 * expected->x.back()), 1e-9);
    EXPECT_GE(expected->x.back(), 2000.0);
    ASSERT_EQ(exact.notes.size(), 1u);
    EXPECT_EQ(exact.notes[0], "averagex.dat left out: the last run, of gainlosspath, did not write it");

    // Without the record the folder is drawn as the report shows it, rounded.
    std::string record = read_file(run.folder / "run.json");
    fs::remove(run.folder / "run.json");
    Drawing rounded = drawing_of(run.folder);
    EXPECT_NE(picture_of(rounded, "samplex.dat").subtitle.find("λ = 0, μ = 0,"), std::string::npos);
    EXPECT_TRUE(rounded.notes.size() == 1) << "another program's file is left out all the same";

    // A record that lists only the report: the result file it did not write is left out
    // and named.
    std::string only_report = record;
    only_report.replace(only_report.find(",\n    {\"name\": \"samplex.dat\""),
                        only_report.find("}", only_report.find("\"samplex.dat\"")) + 1 -
                            only_report.find(",\n    {\"name\": \"samplex.dat\""),
                        "");
    std::ofstream(run.folder / "run.json") << only_report;
    Drawing report_only = drawing_of(run.folder);
    ASSERT_EQ(report_only.problem.message, "");
    EXPECT_TRUE(report_only.pictures.empty());
    EXPECT_EQ(report_only.notes.front(), "samplex.dat left out: the last run, of gainlosspath, did not write it");

    // A record naming no program of the suite, and a broken one, are refused.
    std::ofstream(run.folder / "run.json") << "{\"program\": \"sh\", \"answers\": [], \"files\": [{\"name\": \"datax.dat\"}]}";
    EXPECT_EQ(drawing_of(run.folder).problem.message, "run.json: not the record of a program of the suite");
    std::ofstream(run.folder / "run.json") << "{\"program\": \"gainlosspath\", \"answers\": [";
    EXPECT_EQ(drawing_of(run.folder).problem.message.rfind("run.json: not the record of a run", 0), 0u);
}

// A record with T = inf: the exact answers hold an infinity, which JSON writes as "inf".
TEST(PlotrunSeries, ARecordReadsInfinityFromItsString)
{
    RunRecord record;
    ASSERT_EQ(read_record("{\"program\": \"markovdieout\", \"answers\": [{\"key\": \"T\", \"value\": \"inf\"}, "
                          "{\"key\": \"law\", \"value\": [0.5, 0.5, 0], \"law\": [0.5, 0, 0.5, 0, 0]}], "
                          "\"files\": [{\"name\": \"extinctx.dat\", \"bytes\": 3}]}",
                          record)
                  .message,
              "");
    ASSERT_EQ(record.answers.size(), 2u);
    EXPECT_TRUE(std::isinf(record.answer("T")->value));
    EXPECT_EQ(record.answer("law")->law, (std::vector<double>{0.5, 0, 0.5, 0, 0}));
    EXPECT_EQ(record.files, std::vector<std::string>{"extinctx.dat"});
}

// Every picture of every example names each series it draws in its legend, and says in
// a note what it leaves out: a picture without theory or without a band says why.
TEST(PlotrunSeries, EveryExampleNamesWhatItDrawsAndWhatItLeavesOut)
{
    for (const char* program : SUITE_PROGRAMS) {
        Drawing drawing = drawing_after(program, example_answers(program));
        ASSERT_FALSE(drawing.pictures.empty()) << program;
        for (const Picture& picture : drawing.pictures) {
            std::string where = std::string(program) + " " + picture.file;
            EXPECT_NE(picture.title.find(program), std::string::npos) << where;
            EXPECT_FALSE(picture.subtitle.empty()) << where;
            if (!picture.empty.empty())
                continue;
            for (const Series& series : picture.series) {
                EXPECT_FALSE(series.label.empty()) << where;
                EXPECT_EQ(series.x.size(), series.y.size()) << where;
                EXPECT_EQ(series.high.size(), series.role == Role::band ? series.x.size() : 0u) << where;
            }
            EXPECT_NE(series_of(picture, Role::sample), nullptr) << where;
            bool theory = series_of(picture, Role::theory) != nullptr;
            bool band = series_of(picture, Role::band) != nullptr;
            EXPECT_TRUE(theory || has_note(picture, "no ")) << where << ": no theory, and no note on it";
            EXPECT_TRUE(band || has_note(picture, "band")) << where << ": no band, and no note on it";
        }
    }
}

// The gnuplot script of every example's picture names no file but the result file it
// draws and the two pictures it is given, holds no text from the files (every quoted
// string is plotrun's own), and titles every series and writes every note.
TEST(PlotrunSeries, EveryScriptNamesOnlyTheFixedFilesAndEverySeries)
{
    for (const char* program : SUITE_PROGRAMS) {
        Drawing drawing = drawing_after(program, example_answers(program));
        for (const Picture& picture : drawing.pictures) {
            std::string script = gnuplot_script(picture, {"one.png", "two.svg"});
            ParsedScript parsed = parse_script(script);
            EXPECT_EQ(parsed.outputs, (std::vector<std::string>{"one.png", "two.svg"})) << program;
            for (const std::string& file : parsed.files)
                EXPECT_EQ(file, picture.file) << program;
            for (const char* word : {"system", "shell", "`", "load", "call", "cd ", "print"})
                EXPECT_EQ(script.find(word), std::string::npos) << program << " " << picture.file << ": " << word;
            if (!picture.empty.empty())
                continue;
            ASSERT_EQ(parsed.series.size(), picture.series.size()) << program << " " << picture.file;
            for (std::size_t i = 0; i < picture.series.size(); ++i)
                EXPECT_NE(parsed.series[i].find("title \"" + picture.series[i].label + "\""), std::string::npos)
                    << parsed.series[i];
            for (const std::string& note : picture.notes)
                EXPECT_NE(script.find("\"" + note + "\""), std::string::npos) << program << ": " << note;
        }
    }
    // A staircase is drawn with lines, a path of one line per event with steps, and
    // markovscaled's from its second line on.
    auto element = [](const Picture& picture) {
        return parse_script(gnuplot_script(picture, {"a.png", "a.svg"})).series.at(0);
    };
    EXPECT_NE(element(picture_after("yulepath", "2 1 3 7", "samplex.dat")).find("'samplex.dat' using 1:2 with lines"),
              std::string::npos);
    EXPECT_NE(element(picture_after("lifespanpath", "2 0.2 0.2 0.3 0.2 1 5 1", "samplex.dat")).find("with steps"),
              std::string::npos);
    EXPECT_NE(element(picture_after("markovscaled", "1 0.25 0.5 0.25 3 5 1", "samplex.dat")).find("every ::1 "),
              std::string::npos);
}

// The little JSON of the descriptions and records: escapes, numbers that read back to
// their bits, the strings that stand for infinities, and refusals with their place.
TEST(PlotrunJson, ReadsWhatTheProgramsWriteAndRefusesTheRest)
{
    Json value;
    std::string error;
    ASSERT_TRUE(parse_json("{\"a\": [1, -2.5e-3, 0.00040000000000000002, true, null],\n"
                           " \"b\": \"tab\\tquote\\\" \\u00e9 \\ud83d\\ude00\"}",
                           value, error))
        << error;
    EXPECT_EQ(value["a"].items.size(), 5u);
    EXPECT_EQ(value["a"].items[2].number, 0.0004);
    EXPECT_EQ(value["b"].text, "tab\tquote\" \xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_TRUE(value["missing"].is(Json::Kind::null));
    double number = 0.0;
    Json inf;
    inf.kind = Json::Kind::string;
    inf.text = "-inf";
    EXPECT_TRUE(json_real(inf, number));
    EXPECT_EQ(number, -INFINITY);
    inf.text = "infinity";
    EXPECT_FALSE(json_real(inf, number));
    const Case bad[] = {
        {"", "at byte 1: the text ends where a value should be"},
        {"[1, 2", "at byte 6: a ',' or ']' should follow an item"},
        {"{\"a\" 1}", "at byte 6: a ':' should follow a member's name"},
        {"\"a\nb\"", "at byte 3: a control character inside a string"},
        {"[1] 2", "at byte 5: more after the value"},
        {"[1.5.2]", "at byte 2: a malformed number"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(parse_json(c.answers, value, error)) << c.answers;
        EXPECT_EQ(error, c.expected) << c.answers;
    }
}

// Every program's description in the catalogue the build writes is the one it gives
// itself, found by its name.
// A program the theory binds to no model is drawn from its description alone: its
// samples, titled with its summary, and a note that no theory is bound to it. Here a
// markovmean run stands for a new program, markovtwin, known only to the catalogue.
TEST(PlotrunSeries, AProgramBoundToNoModelIsDrawnFromItsDescription)
{
    RunResult run = run_program("markovmean", example_answers("markovmean"));
    ASSERT_EQ(run.status, 0);
    auto renamed = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string title = "<< Averaged continuous time branching process >>";
    const std::string twin = "<< Averaged continuous time branching process, twin >>";
    std::map<std::string, std::string> files;
    for (const char* name : {"datax.dat", "averagex.dat", "run.json"})
        files[name] = renamed(renamed(read_file(run.folder / name), "\"markovmean\"", "\"markovtwin\""), title, twin);
    Catalogue catalogue;
    std::string own = renamed(renamed(description_of("markovmean"), "\"markovmean\"", "\"markovtwin\""), title, twin);
    ASSERT_EQ(read_catalogue("[" + own + "]", "catalogue.json", catalogue).message, "");
    auto read = [&](const std::string& name, std::string& bytes) {
        auto found = files.find(name);
        if (found != files.end())
            bytes = found->second;
        return found != files.end();
    };
    plot::Drawing drawing = plot::draw_folder(read, catalogue, nullptr);
    ASSERT_EQ(drawing.problem.message, "");
    ASSERT_EQ(drawing.pictures.size(), 1u);
    const plot::Picture& picture = drawing.pictures[0];
    EXPECT_EQ(picture.title, "markovtwin: " + catalogue.programs[0].summary);
    ASSERT_EQ(picture.series.size(), 1u);
    EXPECT_EQ(picture.series[0].role, plot::Role::sample);
    EXPECT_TRUE(has_note(picture, "no theory: no model of the theory library is bound to markovtwin"))
        << (picture.notes.empty() ? "" : picture.notes[0]);
}

// The description gives the tools each file's shape and column kinds, the report's
// title and labels, and the sweeps' headlines with their words and kinds; one that lacks
// them, or holds words the suite does not use for them, is no description of the suite's.
TEST(PlotrunJson, ADescriptionGivesShapesKindsTitleAndHeadlines)
{
    std::string own = description_of("lifespanpath");
    ProgramDescription program;
    ASSERT_EQ(read_description(own, "lifespanpath", program).message, "");
    EXPECT_EQ(program.title, "  << Age-dependent branching process with Type I,II,or III life time >>");
    EXPECT_EQ(program.headline, HeadlineKind::final_size);
    EXPECT_EQ(program.headlines, std::vector<std::string>{"final_size"});
    ASSERT_NE(program.file("samplex.dat"), nullptr);
    EXPECT_EQ(program.file("samplex.dat")->shape, FileShape::event_path);
    EXPECT_EQ(program.file("samplex.dat")->integer, (std::vector<bool>{false, true}));
    EXPECT_EQ(program.file("agex.dat")->shape, FileShape::lifetimes);
    EXPECT_EQ(program.file("run.json")->shape, FileShape::record);
    EXPECT_EQ(program.answer("a")->kind_text, "a real number (held in single precision)");
    EXPECT_EQ(program.answer("a")->label, "Exponent of life time dist.");
    EXPECT_EQ(program.answer("T")->label, program.answer("T")->name);
    ASSERT_EQ(program.headline_columns.size(), 1u);
    EXPECT_EQ(program.headline_columns[0].holds, "size on the last line of the path");
    EXPECT_FALSE(program.headline_columns[0].integer);
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = own;
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string damaged[] = {
        with("\"shape\": \"event_path\"", "\"shape\": \"path\""),
        with("\"column_kinds\": [\"real\", \"integer\"]", "\"column_kinds\": [\"real\"]"),
        with("\"column_kinds\": [\"real\", \"integer\"]", "\"column_kinds\": [\"real\", \"count\"]"),
        with("\"headline\": \"final_size\"", "\"headline\": \"size\""),
        with("\"headlines\": [\"final_size\"]", "\"headlines\": []"),
        with("\"headline_columns\"", "\"headline_words\""),
        with("\"kind\": \"real\"}\n  ]", "\"kind\": \"count\"}\n  ]"),
        with("{\"name\": \"final_size\"", "{\"name\": \"final_time\""),
        with("\"title\"", "\"heading\""),
    };
    for (const std::string& text : damaged) {
        ProgramDescription refused;
        EXPECT_EQ(read_description(text, "lifespanpath", refused).status, 2) << text.substr(0, 400);
    }
}

// What the series' JSON writes reads back as it was: every byte of a text, escapes and
// all, and every number to the same bits; what JSON cannot hold is null.
TEST(PlotrunJson, WrittenTextAndNumbersReadBack)
{
    for (const std::string& text : {std::string(""), std::string("p(4) = 1 − p(0) \"moves\"\\"),
                                    std::string("tab\tline\nend\r\x01\x1f"), std::string("λ = 1, T = 3")}) {
        Json value;
        std::string error;
        ASSERT_TRUE(parse_json(json_string(text), value, error)) << json_string(text) << ": " << error;
        EXPECT_EQ(value.text, text);
    }
    for (double number : {0.0, -0.0, 0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -47.719999999999999}) {
        Json value;
        std::string error;
        ASSERT_TRUE(parse_json(json_number(number), value, error)) << json_number(number);
        EXPECT_EQ(value.number, number);
        EXPECT_EQ(std::signbit(value.number), std::signbit(number));
    }
    for (double number : {INFINITY, -INFINITY, NAN})
        EXPECT_EQ(json_number(number), "null");
}

TEST(PlotrunJson, TheCatalogueHoldsEveryProgramsDescription)
{
    std::string text = read_file(fs::path(program_path("plotrun")).parent_path().parent_path() /
                                 "share/population_processes/catalogue.json");
    ASSERT_EQ(text.find("<missing"), std::string::npos) << text;
    Catalogue catalogue;
    ASSERT_EQ(read_catalogue(text, "catalogue.json", catalogue).message, "");
    ASSERT_EQ(catalogue.programs.size(), std::size(SUITE_PROGRAMS));
    for (const char* program : SUITE_PROGRAMS) {
        const ProgramDescription* from_catalogue = catalogue.find(program);
        ASSERT_NE(from_catalogue, nullptr) << program;
        ProgramDescription own;
        ASSERT_EQ(read_description(description_of(program), program, own).message, "") << program;
        EXPECT_EQ(from_catalogue->name, program);
        ASSERT_EQ(from_catalogue->answers.size(), own.answers.size()) << program;
        for (std::size_t i = 0; i < own.answers.size(); ++i) {
            EXPECT_EQ(from_catalogue->answers[i].key, own.answers[i].key);
            EXPECT_EQ(from_catalogue->answers[i].items, own.answers[i].items);
        }
        ASSERT_EQ(from_catalogue->files.size(), own.files.size()) << program;
    }
    EXPECT_EQ(catalogue.find("plotrun"), nullptr);

    // A catalogue that is not a list of the suite's descriptions is refused whole.
    const std::string one = description_of("yulepath");
    for (const std::string& bad : {one, "[" + one + ", {\"name\": \"x\"}]", std::string("[1]"), text + "]"}) {
        Catalogue refused;
        EXPECT_EQ(read_catalogue(bad, "catalogue.json", refused).status, 2) << bad.substr(0, 40);
        EXPECT_TRUE(refused.programs.empty());
    }
}
