// markovmean: the grid average of many Markov branching samples, its per-sample console
// items, and the answers and files it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "run_program.h"

namespace {

TEST(Markovmean, WholeDialogueWithEverySampleHoldingItsInitialSize)
{
    // With lambda 1e-7 even the shortest waiting time but 0, -ln(1 - 1/32768) / (7 * 1e-7),
    // about 43.6, lies beyond T = 10, and seed 1 draws no raw 0 for a waiting time: each
    // sample holds 7 at every grid time, and the grid times run 0.001 to 10.000.
    RunResult run = run_program("markovmean", "1e-7 0.25 0.5 0.25 10 7 3 1\n");
    expect_fixture(run, "markov/fixtures/markovmean/constant", {"averagex.dat"});
    std::string average = read_file(run.folder / "averagex.dat");
    expect_constant_grid(average, "0.0\t 7", "7.000000");
    std::vector<std::string> lines = lines_of(average);
    EXPECT_EQ(lines[1], "0.001\t 7.000000");
    EXPECT_EQ(lines[5000], "5.000\t 7.000000");
    EXPECT_EQ(lines[10000], "10.000\t 7.000000");
}

TEST(Markovmean, OneSampleFollowsTheMarkovpathStaircase)
{
    // The single sample draws what markovpath draws for the same answers, so at every grid
    // time the average is the staircase's size just after the deaths before it. Grid
    // times within 0.0006 of a printed death time are left out: the path prints three decimals.
    RunResult path = run_program("markovpath", "1 0.25 0.5 0.25 1 1 1");
    RunResult mean = run_program("markovmean", "1 0.25 0.5 0.25 1 1 1 1");
    ASSERT_EQ(path.status, 0) << path.errors;
    ASSERT_EQ(mean.status, 0) << mean.errors;
    std::vector<std::pair<double, int>> deaths; // time, size after
    std::vector<std::string> staircase = lines_of(read_file(path.folder / "samplex.dat"));
    for (std::size_t i = 2; i < staircase.size(); i += 2)
        deaths.emplace_back(std::stod(staircase[i]), std::stoi(staircase[i].substr(staircase[i].find('\t') + 1)));
    ASSERT_EQ(deaths.size(), 4u);

    std::vector<std::string> average = lines_of(read_file(mean.folder / "averagex.dat"));
    ASSERT_EQ(average.size(), 10001u);
    EXPECT_EQ(average[0], "0.0\t 1");
    int compared = 0;
    for (int k = 1; k <= 10000; ++k) {
        double time = k / 10000.0;
        int size = 1;
        bool near_a_death = false;
        for (const auto& [at, after] : deaths) {
            near_a_death = near_a_death || std::fabs(at - time) < 0.0006;
            if (at < time)
                size = after;
        }
        if (near_a_death)
            continue;
        const std::string& line = average[k];
        ASSERT_DOUBLE_EQ(std::stod(line.substr(line.find('\t') + 1)), size) << line;
        ++compared;
    }
    EXPECT_GT(compared, 9900) << "the check must cover nearly every cell";
    // Its last death, 2 to 1 at 1.204, comes after T: the console shows the size 2 before it.
    EXPECT_EQ(mean.console.substr(mean.console.size() - 16), "       1:      2");
}

TEST(Markovmean, SamplesThatDieOutBeforeTheFirstGridTime)
{
    // With lambda 1e6 every death of a single individual comes before 10.4e-6, below the
    // grid unit 1e-4: every average is 0, the first line keeps N0, and each sample shows
    // the 1 individual whose death ended it.
    RunResult run = run_program("markovmean", "1e6 1 0 0 1 1 4 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    expect_constant_grid(read_file(run.folder / "averagex.dat"), "0.0\t 1", "0.000000");
    EXPECT_EQ(run.console.substr(run.console.find("\n\n       1:")),
              "\n\n       1:      1       2:      1       3:      1       4:      1");
}

TEST(Markovmean, SamplesWithoutADeathShowTheirInitialSize)
{
    struct NoDeath {
        const char* answers;
        const char* first_line;
        const char* items;
    };
    const NoDeath cases[] = {
        {"1 0.25 0.5 0.25 1 0 2 1", "0.0\t 0", "       1:      0       2:      0"}, // an empty population
        {"0 0.25 0.5 0.25 1 0 2 1", "0.0\t 0", "       1:      0       2:      0"}, // and a rate never used
    };
    for (const NoDeath& c : cases) {
        RunResult run = run_program("markovmean", c.answers);
        ASSERT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        expect_constant_grid(read_file(run.folder / "averagex.dat"), c.first_line, "0.000000");
        EXPECT_EQ(run.console.substr(run.console.find("\n\n       1:") + 2), c.items) << c.answers;
    }
}

TEST(Markovmean, RefusesAnswersForWhichTheRunIsUndefined)
{
    const Case cases[] = {
        {"0 0.25 0.5 0.25 1 1 5 1", "rate: Rate of an exponential life time 0 is outside its range"},
        {"-0.5 0.25 0.5 0.25 1 1 5 1", "rate: Rate of an exponential life time -0.5 is outside its range"},
        {"nan 0.25 0.5 0.25 1 1 5 1", "rate: Rate of an exponential life time nan is outside its range"},
        {"1 0.25 0.5 0.25 1 -2 5 1", "N0: Initial population size -2 is negative"},
        {"1 0.25 0.5 0.25 1 1 0 1", "S: Samples 0 is outside its range"},
        {"1 0.25 0.5 0.25 1 0 -4 1", "S: Samples -4 is outside its range"},
    };
    for (const Case& c : cases)
        expect_refused("markovmean", c.answers, c.expected);
}

TEST(Markovmean, ADeathTimePastTheLargestTimeEndsTheRun)
{
    // At 1e-307 per individual the waiting times are near 1e307, and a sample that lives
    // long enough sums them past the largest double before the observation time.
    RunResult run = run_program("markovmean", "1e-307 0.5 0.5 0 1.7e308 3 200 1");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "markovmean: -: the time of a jump passed 1.79769e+308, the largest time a run can hold\n");
    EXPECT_FALSE(std::filesystem::exists(run.folder / "averagex.dat"));
}

TEST(Markovmean, UnreadableAnswersStopTheDialogue)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 1 1 many", "S: cannot read Samples: expected an integer, found \"many\""},
        {"1 0.25 0.5 0.25 1 1 5", "seed: cannot read Random number seed: expected an integer, found the end of input"},
    };
    for (const Case& c : cases)
        expect_unreadable("markovmean", c.answers, c.expected);
}

TEST(Markovmean, ANameThatCannotBeWrittenIsFoundBeforeTheFirstSample)
{
    // A write that fails shows only when the average is written, after the last sample's item.
    const char* answers = "1 0.25 0.5 0.25 1 1 3 1";
    RunResult early = expect_file_failure("markovmean", answers, "echo old > datax.dat && mkdir averagex.dat",
                                          "cannot create averagex.dat");
    EXPECT_EQ(early.console.find("       1:"), std::string::npos) << early.console;
    EXPECT_EQ(read_file(early.folder / "datax.dat"), "old\n");
    RunResult late = expect_file_failure("markovmean", answers, "ln -s /dev/full averagex.dat",
                                         "cannot write averagex.dat: No space left on device");
    EXPECT_NE(late.console.find("       3:"), std::string::npos) << late.console;
}

TEST(Markovmean, RefusesTimesWithoutAGridAndLawsWithoutAMean)
{
    // At T <= 0 every grid time would be 0 or below and no death could fill a cell.
    const Case cases[] = {
        {"1 0.25 0.5 0.25 0 3 2 1", "T: Time to be observed 0 is outside its range: its 10000 grid times need a "
                                    "positive finite number"},
        {"1 0.25 0.5 0.25 -1 3 2 1", "T: Time to be observed -1 is outside its range"},
        {"1 0.25 0.5 0.25 inf 3 2 1", "T: Time to be observed inf is outside its range"},
        {"1 0.25 0.5 0.25 nan 3 2 1", "T: Time to be observed nan is outside its range"},
        {"1 0.25 0.5 nan 1 3 2 1", "law[2]: p(3) nan is outside its range"},
        {"1 -1e308 0 -1e308 1 3 2 1", "law: The offspring probabilities p(0) to p(4) have the mean"},
        {"5e-308 0.25 0.5 0.25 1 3 2 1", "as small as 5e-308"},
    };
    for (const Case& c : cases)
        expect_refused("markovmean", c.answers, c.expected);
}

} // namespace
