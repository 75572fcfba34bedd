// The parts of plotrun that need no gnuplot: the report recognised and read, the result
// files checked, and the script that draws them, parsed back into its data blocks and
// plot elements and held against the models' formulas worked out here by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plot_script.h"
#include "run_files.h"
#include "run_program.h"
#include "run_report.h"
#include "script_parse.h"

namespace fs = std::filesystem;

namespace {


// A run of `program` read as plotrun reads it, every file checked.
struct ReadRun {
    RunReport run;
    std::vector<DataTable> tables;
    fs::path folder;
};

ReadRun read_run(const std::string& program, const std::string& answers)
{
    RunResult result = run_program(program, answers);
    EXPECT_EQ(result.status, 0) << program << " " << answers << ": " << result.errors;
    ReadRun read;
    read.folder = result.folder;
    Problem problem = read_report(read_file(result.folder / "datax.dat"), read.run);
    EXPECT_EQ(problem.message, "");
    if (read.run.program == nullptr)
        return read;
    for (const ResultFile& file : read.run.program->files) {
        read.tables.emplace_back();
        problem = read_table(read_file(result.folder / file.name), file, read.tables.back());
        EXPECT_EQ(problem.message, "") << file.name;
    }
    EXPECT_EQ(check_counts(read.run, read.tables).message, "");
    return read;
}

const DataTable& table_named(const ReadRun& read, const std::string& name)
{
    for (const DataTable& table : read.tables)
        if (table.file->name == name)
            return table;
    throw std::runtime_error("no table " + name);
}

ParsedScript script_of(const ReadRun& read, const std::string& file)
{
    return parse_script(plot_script(read.run, table_named(read, file), {"picture.png", "picture.svg"}));
}


// Every point of a block lies on `curve`.
void expect_on_curve(const std::vector<std::vector<double>>& rows, double (*curve)(double), const char* what)
{
    ASSERT_GE(rows.size(), 100u) << what;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u) << what;
        EXPECT_NEAR(row[1], curve(row[0]), 1e-8 * (1.0 + std::fabs(curve(row[0])))) << what << " at t = " << row[0];
    }
}

} // namespace

// Every program's report is recognised, and the answers that made the run are the ones
// the report shows, in the order asked, so a sweep's answers.txt takes their place.
TEST(PlotrunReport, RecognisesEveryProgramAndItsAnswersInOrder)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult result = run_program(program, example_answers(program));
        ASSERT_EQ(result.status, 0) << program;
        RunReport run;
        ASSERT_EQ(read_report(read_file(result.folder / "datax.dat"), run).message, "") << program;
        ASSERT_NE(run.program, nullptr);
        EXPECT_STREQ(run.program->name, program);
        EXPECT_FALSE(run.exact);
        Problem problem = take_answers(example_answers(program), run);
        EXPECT_EQ(problem.message, "") << program;
        EXPECT_TRUE(run.exact) << program;
    }
}

TEST(PlotrunReport, ExactAnswersReplaceTheRoundedOnes)
{
    RunResult result = run_program("markovpath", "1 0.3333333 0.5 0.1 1 1 1");
    RunReport run;
    ASSERT_EQ(read_report(read_file(result.folder / "datax.dat"), run).message, "");
    EXPECT_EQ(run_value(run, "p(0)"), 0.333);
    ASSERT_EQ(take_answers("1 0.3333333 0.5\n0.1 1 1 1\n", run).message, "");
    EXPECT_EQ(run_value(run, "p(0)"), 0.3333333);
    EXPECT_EQ(run_value(run, "Random number seed"), 1.0);
    // The legend says where the overlay's values come from.
    DataTable path;
    ASSERT_EQ(read_table(read_file(result.folder / "samplex.dat"), run.program->files[0], path).message, "");
    ParsedScript parsed = parse_script(plot_script(run, path, {"p.png", "p.svg"}));
    EXPECT_NE(element_of(parsed, "$expected").find("the exact answers of answers.txt"), std::string::npos);

    struct Refused {
        const char* answers;
        const char* message;
    };
    const Refused refused[] = {
        {"1 0.3333333 0.5 0.1 1 1", "holds 6 answers; markovpath asks for 7"},
        {"1 0.3333333 0.5 0.1 1 1 1 1", "holds 8 answers"},
        {"1 0.3333333 x 0.1 1 1 1", "answers.txt, item 3: not a number"},
        {"1 0.3333333 0.5 0.1 1 1 1e", "answers.txt, item 7: not a number"},
        {"1 0.3333333 0.5 0.1 1 1 nan", "item 7: not a number"},
        // The answers of another run: a seed, or a rate beyond the report's rounding.
        {"1 0.3333333 0.5 0.1 1 1 2", "item 7: does not agree with \"Random number seed\""},
        {"1 0.34 0.5 0.1 1 1 1", "item 2: does not agree with \"p(0)\""},
    };
    for (const Refused& bad : refused) {
        RunReport again;
        ASSERT_EQ(read_report(read_file(result.folder / "datax.dat"), again).message, "");
        Problem problem = take_answers(bad.answers, again);
        EXPECT_EQ(problem.status, 2) << bad.answers;
        EXPECT_NE(problem.message.find(bad.message), std::string::npos) << bad.answers << ": " << problem.message;
        EXPECT_FALSE(again.exact);
    }
}

TEST(PlotrunReport, RefusesWhatIsNoReportOfTheSuite)
{
    RunResult result = run_program("gainlosspath", "1 1 1 1 1");
    std::string report = read_file(result.folder / "datax.dat");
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
        RunReport run;
        Problem problem = read_report(case_.text, run);
        EXPECT_EQ(problem.status, 2) << case_.text;
        EXPECT_NE(problem.message.find(case_.message), std::string::npos) << problem.message;
    }
}

TEST(PlotrunFiles, RefusesDamagedFilesNamingTheLine)
{
    const ResultFile staircase{"samplex.dat", FileShape::staircase_path};
    const ResultFile scaled{"samplex.dat", FileShape::scaled_path};
    const ResultFile grid{"averagex.dat", FileShape::grid_average};
    const ResultFile times{"extinctx.dat", FileShape::ending_times};
    const ResultFile sizes{"distx.dat", FileShape::sizes};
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
    ReadRun fate = read_run("outbreakfate", "2 1 1 10 20 1");
    fate.tables[1].first.pop_back();
    EXPECT_NE(check_counts(fate.run, fate.tables).message.find("do not add up to the report's samples"),
              std::string::npos);

    ReadRun limit = read_run("markovlimit", "1 0.25 0.5 0.25 2 1 50 1");
    limit.tables[0].first.pop_back();
    EXPECT_NE(check_counts(limit.run, limit.tables).message.find("another number of samples not extinct"),
              std::string::npos);

    ReadRun mean = read_run("lifespanmean", "2 0.2 0.2 0.3 0.2 1 3 20 1");
    mean.tables[0].first.push_back(3);
    EXPECT_NE(check_counts(mean.run, mean.tables).message.find("distx.dat, line 22: the file holds 21 lines"),
              std::string::npos);

    ReadRun ages = read_run("lifespanpath", "2 0.2 0.2 0.3 0.2 1 5 1");
    ages.tables[2].first.push_back(0.5);
    EXPECT_NE(check_counts(ages.run, ages.tables).message.find("liferemainx.dat lists"), std::string::npos);
}

// The paths: the file itself drawn, and the expected size n0 e^{lambda t} and its kin
// as a curve beside it.
TEST(PlotrunScript, PathsWithTheirExpectedSize)
{
    ReadRun yule = read_run("yulepath", "2 1 3 7");
    ParsedScript parsed = script_of(yule, "samplex.dat");
    EXPECT_NE(element_of(parsed, "'samplex.dat'"), "");
    EXPECT_NE(element_of(parsed, "$expected").find("report's rounded values"), std::string::npos);
    expect_on_curve(parsed.blocks["expected"], [](double t) { return 3.0 * std::exp(2.0 * t); }, "yulepath");
    EXPECT_GE(parsed.blocks["expected"].back()[0], 1.0) << "the curve spans the time observed";

    parsed = script_of(read_run("gainlosspath", "1.5 0.5 2 4 3"), "samplex.dat");
    expect_on_curve(parsed.blocks["expected"], [](double t) { return 4.0 * std::exp(t); }, "gainlosspath");

    parsed = script_of(read_run("logisticpath", "10 1 10 1 1"), "samplex.dat");
    expect_on_curve(parsed.blocks["expected"], [](double t) { return 10.0 / (1.0 + 9.0 * std::exp(-t)); },
                    "logisticpath");

    // m = 2 * 0.5 + 3 * 0.25 = 1.75.
    parsed = script_of(read_run("markovpath", "1 0.25 0.5 0.25 1 2 1"), "samplex.dat");
    expect_on_curve(parsed.blocks["expected"], [](double t) { return 2.0 * std::exp(0.75 * t); }, "markovpath");

    parsed = script_of(read_run("outbreakpath", "10 2 1 1 1"), "samplex.dat");
    EXPECT_EQ(parsed.series.size(), 1u) << "the epidemic path has no curve";
    EXPECT_NE(element_of(parsed, "'samplex.dat'"), "");

    parsed = script_of(read_run("lifespanpath", "2 0.2 0.2 0.3 0.2 1 5 1"), "samplex.dat");
    EXPECT_NE(element_of(parsed, "'samplex.dat'").find("with steps"), std::string::npos)
        << "one line per event: the size holds until the next";
}

// markovscaled: the normalised path from its second line on (the first is the size
// itself), with the line at 1 only when m is not 1.
TEST(PlotrunScript, ScaledPathHasItsMeanOnlyWhenMIsNotOne)
{
    ParsedScript growing = script_of(read_run("markovscaled", "1 0.25 0.5 0.25 3 5 1"), "samplex.dat");
    EXPECT_NE(element_of(growing, "'samplex.dat'").find("every ::1 "), std::string::npos);
    EXPECT_NE(element_of(growing, "1"), "");
    // p(0) = p(2) = 0.5: m = 1, normalised by lambda sigma^2 t / 2, no line.
    ParsedScript critical = script_of(read_run("markovscaled", "1 0.5 0.5 0 3 5 1"), "samplex.dat");
    ASSERT_EQ(critical.series.size(), 1u);
    EXPECT_NE(element_of(critical, "'samplex.dat'"), "");
}

TEST(PlotrunScript, AverageWithTheTheoreticalMean)
{
    ReadRun mean = read_run("markovmean", "1 0.25 0.5 0.25 2 5 20 1");
    ParsedScript parsed = script_of(mean, "averagex.dat");
    EXPECT_NE(element_of(parsed, "'averagex.dat'").find("S = 20 samples"), std::string::npos);
    expect_on_curve(parsed.blocks["expected"], [](double t) { return 5.0 * std::exp(0.75 * t); }, "markovmean");

    ReadRun twolaw = read_run("twolawmean", "50 1 0.25 0.5 0.25 0.5 0.3 0.1 3 5 20 1");
    EXPECT_NE(element_of(script_of(twolaw, "caveragex.dat"), "'caveragex.dat'"), "");
    EXPECT_NE(element_of(script_of(twolaw, "averagex.dat"), "'averagex.dat'"), "");
}

// Extinction times: the empirical distribution function, a step at each time of the
// file and ending at the share of S the file holds, against the exact probability of
// extinction by t.
TEST(PlotrunScript, ExtinctionTimesAgainstTheExactLaw)
{
    ReadRun dieout = read_run("gainlossdieout", "1 2 1000 1 1000 20 1");
    ParsedScript parsed = script_of(dieout, "extinctx.dat");
    const auto& share = parsed.blocks["share"];
    const DataTable& times = table_named(dieout, "extinctx.dat");
    ASSERT_EQ(share.size(), 2 * times.first.size() + 2);
    EXPECT_DOUBLE_EQ(share.back()[1], static_cast<double>(times.first.size()) / 20.0);
    std::vector<double> sorted = times.first;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(share[2 * i + 1][0], sorted[i]);
        EXPECT_NEAR(share[2 * i + 2][1] - share[2 * i + 1][1], 1.0 / 20.0, 1e-9) << "a step of 1/S at each time";
    }
    EXPECT_NE(element_of(parsed, "$share").find("L = 1000"), std::string::npos) << "the size limit in the legend";
    // Before T: one line's extinction probability mu (E - 1) / (lambda E - mu), E = e^{-t}.
    expect_on_curve(parsed.blocks["exact"], [](double t) {
        double E = std::exp(-t);
        return 2.0 * (E - 1.0) / (E - 2.0);
    }, "gainlossdieout");

    // Markov branching with p(0) = 1: every death leaves nothing, so N0 = 2 lines are all
    // extinct by t with probability (1 - e^{-t})^2.
    ParsedScript markov = script_of(read_run("markovdieout", "1 1 0 0 10 2 1000 30 1"), "extinctx.dat");
    for (const auto& row : markov.blocks["exact"])
        EXPECT_NEAR(row[1], std::pow(1.0 - std::exp(-row[0]), 2.0), 1e-7) << "t = " << row[0];
    ASSERT_GE(markov.blocks["exact"].size(), 100u);

    // outbreakfate: the exact probabilities of both endings, which add up to 1.
    ReadRun fate = read_run("outbreakfate", "2 1 1 10 20 1");
    ParsedScript extinct = script_of(fate, "extinctx.dat");
    ParsedScript epidemic = script_of(fate, "epidemicx.dat");
    double q_extinct = std::stod(extinct.series.at(1));
    double q_epidemic = std::stod(epidemic.series.at(1));
    EXPECT_NEAR(q_extinct + q_epidemic, 1.0, 1e-12);
    EXPECT_GT(q_extinct, 0.5) << "the epidemic needs the infected to reach everybody";
}

// Sizes at T: a histogram of the file, with the exact law as points. With p(0) = 1
// each of the N0 = 3 individuals is alive at T = 1 with probability e^{-1}, so the
// size at T is binomial.
TEST(PlotrunScript, SizeHistogramWithTheExactLaw)
{
    ReadRun limit = read_run("markovlimit", "1 1 0 0 1 3 300 1");
    ParsedScript parsed = script_of(limit, "distx.dat");
    const auto& counts = parsed.blocks["counts"];
    const DataTable& sizes = table_named(limit, "distx.dat");
    double total = 0.0;
    for (const auto& row : counts) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[2], 1.0) << "one bin per size";
        total += row[1];
        EXPECT_EQ(row[1], static_cast<double>(std::count(sizes.first.begin(), sizes.first.end(), row[0])));
    }
    EXPECT_EQ(total, static_cast<double>(sizes.first.size()));
    const auto& exact = parsed.blocks["exact"];
    ASSERT_FALSE(exact.empty());
    double p = std::exp(-1.0);
    for (const auto& row : exact) {
        int k = static_cast<int>(row[0]);
        double binomial = (k == 1 ? 3.0 : k == 2 ? 3.0 : 1.0) * std::pow(p, k) * std::pow(1.0 - p, 3 - k);
        EXPECT_NEAR(row[1], 300.0 * binomial, 1e-4) << "size " << k;
    }

    // A wide spread of sizes is binned, every sample in some bin.
    ReadRun mean = read_run("lifespanmean", "2 0.2 0.2 0.3 0.2 1 3 300 1");
    ParsedScript binned = script_of(mean, "distx.dat");
    total = 0.0;
    for (const auto& row : binned.blocks["counts"])
        total += row[1];
    EXPECT_EQ(total, 300.0);
    EXPECT_EQ(binned.blocks.count("exact"), 0u);
}

TEST(PlotrunScript, EmptyFileSaysItHoldsNoValues)
{
    // No sample dies out: a T of 0 leaves extinctx.dat empty.
    ReadRun dieout = read_run("gainlossdieout", "1 2 0 1 1000 5 1");
    ASSERT_TRUE(table_named(dieout, "extinctx.dat").first.empty());
    ParsedScript parsed = script_of(dieout, "extinctx.dat");
    ASSERT_EQ(parsed.labels.size(), 1u);
    EXPECT_NE(parsed.labels[0].find("extinctx.dat holds no values"), std::string::npos);
    EXPECT_TRUE(parsed.blocks.empty());
    EXPECT_EQ(parsed.series, std::vector<std::string>{"2 notitle"});
}

// The script names no file but the result file it draws and the two pictures it is
// given, and holds no text from the files: every quoted string is plotrun's own.
TEST(PlotrunScript, NamesOnlyTheFixedFiles)
{
    for (const char* program : SUITE_PROGRAMS) {
        ReadRun read = read_run(program, example_answers(program));
        for (const DataTable& table : read.tables) {
            std::string script = plot_script(read.run, table, {"one.png", "two.svg"});
            ParsedScript parsed = parse_script(script);
            EXPECT_EQ(parsed.outputs, (std::vector<std::string>{"one.png", "two.svg"})) << program;
            for (const std::string& file : parsed.files)
                EXPECT_EQ(file, table.file->name) << program;
            for (const char* word : {"system", "shell", "`", "load", "call", "cd ", "print"})
                EXPECT_EQ(script.find(word), std::string::npos) << program << " " << table.file->name << ": " << word;
        }
    }
}

// With a = 1 the lifetimes are uniform on (0, 1], and up to t = 1 the mean size from one
// newborn solves M' = m M - 1, so M(t) = 1/m + (1 - 1/m) e^{mt}; here m = 1.8 and N0 = 3.
TEST(PlotrunScript, AgeDependentMeanFromTheRenewalEquation)
{
    ParsedScript parsed = script_of(read_run("lifespanmean", "1 0.2 0.2 0.3 0.2 1 3 20 1"), "averagex.dat");
    const auto& rows = parsed.blocks["expected"];
    ASSERT_GE(rows.size(), 100u);
    for (const auto& row : rows) {
        double m = 1.8;
        double mean = 3.0 * (1.0 / m + (1.0 - 1.0 / m) * std::exp(m * row[0]));
        EXPECT_NEAR(row[1], mean, 2e-3 * mean) << "t = " << row[0];
    }
}
