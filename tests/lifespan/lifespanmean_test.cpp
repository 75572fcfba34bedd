// lifespanmean: the size each sample records, the grid average, and the answers and
// files it refuses.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(Lifespanmean, ThreeSamplesEndingInTheThreeWays)
{
    // a = 0.5, p(0..3) = 0.25, T = 0.6, two individuals, three samples, seed 61. Sample 1
    // ends with its last individual dying after T without offspring (recorded 0, counted
    // in the grid up to T), sample 2 with a death after T (recorded 4, the size at T),
    // sample 3 dies out at 0.139. Every byte was worked out from the generator, the
    // lifetime law, the table rules and the grid rule by an independent calculation.
    expect_fixture(run_program("lifespanmean", "0.5 0.25 0.25 0.25 0.25 0.6 2 3 61\n"),
                   "lifespan/fixtures/lifespanmean/three_samples");
}

struct Ending {
    const char* answers;
    const char* console_items;
    const char* dist;
    // Average lines that must stand at these line numbers of "averagex.dat" (0 is the
    // initial size).
    std::vector<std::pair<int, std::string>> average_lines;
};

TEST(Lifespanmean, WhatASampleRecordsAndPoursIntoTheGrid)
{
    // An exponent of 1e30 makes every lifetime exactly 1.
    const Ending cases[] = {
        // A death at exactly T = 1 is carried out; without offspring it empties the
        // sample. Grid time 10000 * 0.0001 is exactly T and gets nothing from it.
        {"1e30 1 0 0 0 1 1 1 1", "       1:      0", "0\n",
         {{0, "0.0\t 1"}, {1, "0.000\t 1.000000"}, {9999, "1.000\t 1.000000"}, {10000, "1.000\t 0.000000"}}},
        // The same death with two offspring records the size before it.
        {"1e30 0 0 1 0 1 1 2 1", "       1:      1       2:      1", "1\n1\n",
         {{9999, "1.000\t 1.000000"}, {10000, "1.000\t 0.000000"}}},
        // No death is carried out when T is not positive: the sample keeps its initial
        // size, and the grid, all of whose times are 0, gets nothing.
        {"1e30 0.5 0 0.5 0 0 3 2 1", "       1:      3       2:      3", "3\n3\n",
         {{0, "0.0\t 3"}, {1, "0.000\t 0.000000"}, {10000, "0.000\t 0.000000"}}},
        {"1e30 0.5 0 0.5 0 1 0 1 1", "       1:      0", "0\n", {{0, "0.0\t 0"}, {10000, "1.000\t 0.000000"}}},
        // A full table at the start carries out no event either.
        {"1e30 0 0 0 0 2 30001 1 1", "       1:  30001", "30001\n",
         {{0, "0.0\t 30001"}, {1, "0.000\t 0.000000"}, {10000, "2.000\t 0.000000"}}},
        // The first death of 30000 would leave 30003: the sample ends with 30000 recorded
        // and the grid filled only up to that death at time 1 (grid time 5000 * 0.0002).
        {"1e30 0 0 0 0 2 30000 2 1", "       1:  30000       2:  30000", "30000\n30000\n",
         {{4999, "1.000\t 30000.000000"}, {5000, "1.000\t 0.000000"}, {10000, "2.000\t 0.000000"}}},
    };
    for (const Ending& c : cases) {
        RunResult run = run_program("lifespanmean", c.answers);
        EXPECT_EQ(run.status, 0) << run.errors;
        std::string console = run.console;
        EXPECT_EQ(console.substr(console.rfind("\n\n") + 2), c.console_items) << c.answers;
        EXPECT_EQ(read_file(run.folder / "distx.dat"), c.dist) << c.answers;
        std::vector<std::string> average = lines_of(read_file(run.folder / "averagex.dat"));
        ASSERT_EQ(average.size(), 10001u) << c.answers;
        for (const auto& [number, text] : c.average_lines)
            EXPECT_EQ(average[number], text) << c.answers << ", line " << number;
    }
}

struct Failure {
    const char* answers;
    const char* setup;
    int status;
    const char* message;
};

TEST(Lifespanmean, RefusalsAndFileFailures)
{
    const Failure cases[] = {
        {"1 0.5 0 0.5 0 1 3 0 1", "", 2, "Samples 0 is outside its range: it must be a positive integer"},
        {"1 0.5 0 0.5 0 1 3 -4 1", "", 2, "Samples -4 is outside its range"},
        {"0.05 0.5 0 0.5 0 1 3 2 1", "", 2, "Exponent a of life time dist. 0.05 is outside its range"},
        {"1 0.5 0 0.5 0 1 40000 2 1", "", 2, "Initial population size 40000 is outside its range"},
        {"1 0.5 0 0.5 0 1 3 many 1", "", 2, "cannot read Samples: expected an integer, found \"many\""},
    };
    for (const Failure& c : cases) {
        RunResult run = run_program("lifespanmean", c.answers);
        EXPECT_EQ(run.status, c.status) << c.answers;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
        EXPECT_EQ(files_left(run), "") << c.answers;
    }
    const Failure files[] = {
        {"1 0.5 0 0.5 0 1 3 2 1", "mkdir distx.dat", 1, "cannot create distx.dat"},
        {"1 0.5 0 0.5 0 1 3 2 1", "mkdir averagex.dat", 1, "cannot create averagex.dat"},
    };
    for (const Failure& c : files) {
        RunResult run = run_program("lifespanmean", c.answers, c.setup);
        EXPECT_EQ(run.status, c.status) << c.setup;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.setup << ": " << run.errors;
    }
}

} // namespace
