// lifespanmean: the size each sample records, the grid average, and the answers and
// files it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

TEST(Lifespanmean, ThreeSamplesEndingInTheThreeWays)
{
    // a = 0.5, p(0..3) = 0.25, T = 0.6, two individuals, three samples, seed 61. Sample 1
    // ends with its last individual dying after T without offspring (recorded 0, counted
    // in the grid up to T), sample 2 with a death after T (recorded 4, the size at T),
    // sample 3 dies out at 0.139. Every byte was worked out from the generator, the
    // lifetime law, the table rules and the grid rule by an independent calculation.
    RunResult run = run_program("lifespanmean", "0.5 0.25 0.25 0.25 0.25 0.6 2 3 61\n");
    expect_fixture(run, "lifespan/fixtures/lifespanmean/three_samples", {"averagex.dat"});
    // The average is the sum of the three sizes divided by 3, each size taken just after
    // the deaths before the cell's time k * 0.00006, so a death at t moves the average
    // from cell ceil(t / 0.00006) on. The deaths (from the same calculation): sample 1
    // goes from 2 to 1 at 0.57077 and dies out after T; sample 2 goes to 4 at 0.10897,
    // 3 at 0.27925, 2 at 0.32434, 4 at 0.36995, 6 at 0.37367, 5 at 0.40577 and 4 at
    // 0.42662 and holds 4 up to T; sample 3 goes to 1 at 0.13172 and dies out at 0.13907.
    std::string average = read_file(run.folder / "averagex.dat");
    expect_step_grid(average, "0.0\t 2",
                     {{1, "2.000000"},
                      {1817, "2.666667"},
                      {2196, "2.333333"},
                      {2318, "2.000000"},
                      {4655, "1.666667"},
                      {5406, "1.333333"},
                      {6166, "2.000000"},
                      {6228, "2.666667"},
                      {6763, "2.333333"},
                      {7111, "2.000000"},
                      {9513, "1.666667"}});
    std::vector<std::string> lines = lines_of(average);
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[1], "0.000\t 2.000000");
    EXPECT_EQ(lines[1816], "0.109\t 2.000000");
    EXPECT_EQ(lines[1817], "0.109\t 2.666667");
    EXPECT_EQ(lines[10000], "0.600\t 1.666667");
}

TEST(Lifespanmean, DeathsAtWholeTimesGiveAStepAverage)
{
    // An exponent of 1e30 makes every lifetime exactly 1, so the two initial individuals
    // of each sample die at 1 and their offspring at 2 = T. Seed 5 gives them 2 + 0,
    // 3 + 3 and 0 + 0 offspring (cross-checked with an independent simulation): the
    // samples record 2, 6 and 0.
    RunResult run = run_program("lifespanmean", "1e30 0.25 0.25 0.25 0.25 2 2 3 5");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.console.substr(run.console.rfind("\n\n") + 2), "       1:      2       2:      6       3:      0");
    EXPECT_EQ(read_file(run.folder / "distx.dat"), "2\n6\n0\n");
    // Cells before 1 hold 2 in every sample; cell 5000 stands at exactly 1, after the
    // deaths there, so from it on the cells hold (2 + 6 + 0) / 3, the extinct sample
    // adding nothing; cell 10000 stands at exactly T, and the death at T that ends each
    // surviving sample fills only the cells strictly before it.
    std::string average = read_file(run.folder / "averagex.dat");
    expect_step_grid(average, "0.0\t 2", {{1, "2.000000"}, {5000, "2.666667"}, {10000, "0.000000"}});
    std::vector<std::string> lines = lines_of(average);
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[4999], "1.000\t 2.000000");
    EXPECT_EQ(lines[5000], "1.000\t 2.666667");
    EXPECT_EQ(lines[9999], "2.000\t 2.666667");
    EXPECT_EQ(lines[10000], "2.000\t 0.000000");
}

struct Ending {
    const char* answers;
    const char* console_items;
    const char* dist;
    // Average lines that must stand at these line numbers of "averagex.dat" (0 is the
    // initial size).
    std::vector<std::pair<int, std::string>> average_lines;
    // What standard error must show after the run: the note on samples cut short by
    // the size limit, or nothing.
    const char* errors;
};

TEST(Lifespanmean, WhatASampleRecordsAndPoursIntoTheGrid)
{
    // An exponent of 1e30 makes every lifetime exactly 1.
    const Ending cases[] = {
        // A death at exactly T = 1 is carried out; without offspring it empties the
        // sample. Grid time 10000 * 0.0001 is exactly T and gets nothing from it.
        {"1e30 1 0 0 0 1 1 1 1", "       1:      0", "0\n",
         {{0, "0.0\t 1"}, {1, "0.000\t 1.000000"}, {9999, "1.000\t 1.000000"}, {10000, "1.000\t 0.000000"}},
         ""},
        // The same death with two offspring records the size before it.
        {"1e30 0 0 1 0 1 1 2 1", "       1:      1       2:      1", "1\n1\n",
         {{9999, "1.000\t 1.000000"}, {10000, "1.000\t 0.000000"}},
         ""},
        // An empty population carries out no death.
        {"1e30 0.5 0 0.5 0 1 0 1 1", "       1:      0", "0\n", {{0, "0.0\t 0"}, {10000, "1.000\t 0.000000"}},
         ""},
        // A full table at the start carries out no event either, and ends at the size
        // limit at once: the grid gets nothing from time 0 on.
        {"1e30 0 0 0 0 2 30001 1 1", "       1:  30001", "30001\n",
         {{0, "0.0\t 30001"}, {1, "0.000\t 0.000000"}, {10000, "2.000\t 0.000000"}},
         "lifespanmean: 1 of 1 samples ended at the size limit 30000 before the time 2, the earliest at the time 0; "
         "from then on the averages count them as 0\n"},
        // The first death of 30000 would leave 30003: the sample ends with 30000 recorded
        // and the grid filled only up to that death at time 1 (grid time 5000 * 0.0002).
        {"1e30 0 0 0 0 2 30000 2 1", "       1:  30000       2:  30000", "30000\n30000\n",
         {{4999, "1.000\t 30000.000000"}, {5000, "1.000\t 0.000000"}, {10000, "2.000\t 0.000000"}},
         "lifespanmean: 2 of 2 samples ended at the size limit 30000 before the time 2, the earliest at the time 1; "
         "from then on the averages count them as 0\n"},
    };
    for (const Ending& c : cases) {
        RunResult run = run_program("lifespanmean", c.answers);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, c.errors) << c.answers;
        std::string console = run.console;
        EXPECT_EQ(console.substr(console.rfind("\n\n") + 2), c.console_items) << c.answers;
        EXPECT_EQ(read_file(run.folder / "distx.dat"), c.dist) << c.answers;
        std::vector<std::string> average = lines_of(read_file(run.folder / "averagex.dat"));
        ASSERT_EQ(average.size(), 10001u) << c.answers;
        for (const auto& [number, text] : c.average_lines)
            EXPECT_EQ(average[number], text) << c.answers << ", line " << number;
    }
}

TEST(Lifespanmean, RefusalsAndFileFailures)
{
    const Case cases[] = {
        {"1 0.5 0 0.5 0 1 3 0 1", "S: Samples 0 is outside its range: it must be a positive integer"},
        {"1 0.5 0 0.5 0 1 3 -4 1", "S: Samples -4 is outside its range"},
        {"0.05 0.5 0 0.5 0 1 3 2 1", "a: Exponent a of life time dist. 0.05 is outside its range"},
        {"1 0.5 0 0.5 0 1 40000 2 1", "N0: Initial population size 40000 is outside its range"},
        {"1 0.5 0 0.5 0 1 3 many 1", "S: cannot read Samples: expected an integer, found \"many\""},
        // At T <= 0 every grid time would be 0 or below and no death could fill a cell.
        {"1e30 0.5 0 0.5 0 0 3 2 1", "T: Time to be observed 0 is outside its range: its 10000 grid times need a "
                                     "positive finite number"},
        {"1 0.5 0 0.5 0 -2 3 2 1", "T: Time to be observed -2 is outside its range"},
        {"1 0.5 0 0.5 0 1e39 3 2 1", "T: Time to be observed inf is outside its range"},
        {"1 0.5 0 0.5 0 nan 3 2 1", "T: Time to be observed nan is outside its range"},
        {"1 0.5 0 inf 0 1 3 2 1", "law[2]: p(2) inf is outside its range"},
        {"1 -1e308 0 0 0 1 3 2 1", "law: The offspring probabilities p(0) to p(4) have the mean inf"},
    };
    for (const Case& c : cases)
        expect_refused("lifespanmean", c.answers, c.expected);
    const FileCase files[] = {
        {"mkdir distx.dat", "cannot create distx.dat"},
        {"mkdir averagex.dat", "cannot create averagex.dat"},
    };
    for (const FileCase& c : files)
        expect_file_failure("lifespanmean", "1 0.5 0 0.5 0 1 3 2 1", c.setup, c.expected);
}

TEST(Lifespanmean, TheNoteGivesTheEarliestTimeASampleEndedAtTheLimit)
{
    // Lifetimes of exactly 1 and p(0) = p(4) = 1/2 from 7500: a generation doubles the
    // size on average, so a sample passes 30000 at time 2 or 3. With seed 2 the first
    // sample alone leaves the grid from time 2 on; the second still fills it up to 3.
    RunResult first = run_program("lifespanmean", "1e30 0.5 0 0 0 10 7500 1 2");
    RunResult both = run_program("lifespanmean", "1e30 0.5 0 0 0 10 7500 2 2");
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(both.status, 0) << both.errors;
    std::vector<std::string> alone = lines_of(read_file(first.folder / "averagex.dat"));
    std::vector<std::string> average = lines_of(read_file(both.folder / "averagex.dat"));
    ASSERT_EQ(alone.size(), 10001u);
    ASSERT_EQ(average.size(), 10001u);
    EXPECT_NE(alone[1999], "1.999\t 0.000000");
    EXPECT_EQ(alone[2000], "2.000\t 0.000000");
    EXPECT_NE(average[2999], "2.999\t 0.000000");
    EXPECT_EQ(average[3000], "3.000\t 0.000000");
    EXPECT_EQ(both.errors, "lifespanmean: 2 of 2 samples ended at the size limit 30000 before the time 10, the "
                           "earliest at the time 2; from then on the averages count them as 0\n");
}

} // namespace
