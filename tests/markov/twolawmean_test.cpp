// twolawmean: the two-law density-dependent branching process, its averages over all
// and over surviving samples, and the answers and files it refuses.

#include <gtest/gtest.h>

#include <set>

#include "run_program.h"

namespace {

// The sizes the per-sample console items show, in sample order.
std::vector<int> item_sizes(const std::string& console)
{
    std::string items = console.substr(console.rfind("\n\n") + 2);
    std::vector<int> sizes;
    for (std::size_t at = 0; at + 16 <= items.size(); at += 16)
        sizes.push_back(std::stoi(items.substr(at + 9, 7)));
    return sizes;
}

std::vector<int> dist_sizes(const RunResult& run)
{
    std::vector<int> sizes;
    for (const std::string& line : lines_of(read_file(run.folder / "distx.dat")))
        sizes.push_back(std::stoi(line));
    return sizes;
}

TEST(Twolawmean, WholeDialogueWithEverySampleHoldingItsInitialSize)
{
    // With lambda 1e-7 even the shortest waiting time but 0 lies far beyond T = 10 (see
    // markovmean), and seed 1 draws no raw 0 for one: each sample holds 7 throughout,
    // none dies out, and both averages are 7 at every grid time.
    RunResult run = run_program("twolawmean", "5 1e-7 0.25 0.5 0.25 0.5 0.25 0.25 10 7 3 1\n");
    expect_fixture(run, "markov/fixtures/twolawmean/constant", {"averagex.dat", "caveragex.dat"});
    std::string average = read_file(run.folder / "averagex.dat");
    expect_constant_grid(average, "0.0\t 7", "7.000000");
    EXPECT_EQ(lines_of(average)[10000], "10.000\t 7.000000");
    EXPECT_EQ(read_file(run.folder / "caveragex.dat"), average);
}

TEST(Twolawmean, OneLawTwiceAveragesAsMarkovmean)
{
    // The same law on both sides of K draws what markovmean draws; a sample that dies
    // out shows 0 here where markovmean shows the 1 individual whose death ended it.
    RunResult two = run_program("twolawmean", "3 1 0.45 0.3 0.15 0.45 0.3 0.15 3 2 40 5");
    RunResult one = run_program("markovmean", "1 0.45 0.3 0.15 3 2 40 5");
    ASSERT_EQ(two.status, 0) << two.errors;
    ASSERT_EQ(one.status, 0) << one.errors;
    EXPECT_EQ(read_file(two.folder / "averagex.dat"), read_file(one.folder / "averagex.dat"));
    std::vector<int> two_sizes = item_sizes(two.console);
    std::vector<int> one_sizes = item_sizes(one.console);
    ASSERT_EQ(two_sizes.size(), 40u);
    ASSERT_EQ(one_sizes.size(), 40u);
    int extinct = 0;
    for (std::size_t s = 0; s < two_sizes.size(); ++s) {
        if (two_sizes[s] == 0) {
            ++extinct;
            EXPECT_EQ(one_sizes[s], 1) << "sample " << s + 1;
        } else {
            EXPECT_EQ(two_sizes[s], one_sizes[s]) << "sample " << s + 1;
        }
    }
    EXPECT_GT(extinct, 0) << "the run must show extinct samples";
    EXPECT_EQ(dist_sizes(two), two_sizes);
}

TEST(Twolawmean, WithoutExtinctionsBothAveragesAgree)
{
    // Neither law has p(0) > 0, so every survivor count stays S.
    RunResult run = run_program("twolawmean", "4 1 0 0.6 0.2 0 0.9 0.1 1.5 1 20 9");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string average = read_file(run.folder / "averagex.dat");
    EXPECT_EQ(lines_of(average).size(), 10001u);
    EXPECT_NE(lines_of(average).back(), "1.500\t 1.000000") << "the samples must grow";
    EXPECT_EQ(read_file(run.folder / "caveragex.dat"), average);
}

TEST(Twolawmean, EverySampleExtinctBeforeTheFirstGridTime)
{
    // With lambda 1e6 each single individual dies before 10.4e-6, below the unit 1e-4.
    RunResult run = run_program("twolawmean", "5 1e6 1 0 0 1 0 0 1 1 4 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "caveragex.dat"), "0.0\t 1\n");
    expect_constant_grid(read_file(run.folder / "averagex.dat"), "0.0\t 1", "0.000000");
    EXPECT_EQ(item_sizes(run.console), std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(read_file(run.folder / "distx.dat"), "0\n0\n0\n0\n");
}

TEST(Twolawmean, ASizeOfKDrawsFromTheLawOver)
{
    // Below K every death leaves 2 offspring, from K on none. With K = 2 a sample of one
    // climbs to 2 and falls back to 1, so it only ever holds 1 or 2; a sample at or above
    // K from the start dies out at its first death.
    struct Capacity {
        const char* answers;
        std::set<int> held;
    };
    const Capacity cases[] = {
        {"2 1 0 1 0 1 0 0 3 1 30 1", {1, 2}},
        {"1 1 0 1 0 1 0 0 3 1 5 1", {0}},
        {"0 1 0 1 0 1 0 0 3 1 5 1", {0}},
        {"-3 1 0 1 0 1 0 0 3 1 5 1", {0}},
    };
    for (const Capacity& c : cases) {
        RunResult run = run_program("twolawmean", c.answers);
        ASSERT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        std::vector<int> held = dist_sizes(run);
        EXPECT_EQ(std::set<int>(held.begin(), held.end()), c.held) << c.answers;
    }
}

TEST(Twolawmean, SamplesWithoutAJumpRecordTheirInitialSize)
{
    struct NoJump {
        const char* answers;
        const char* first_line;
        std::vector<int> held;
    };
    const NoJump cases[] = {
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 1 0 3 1", "0.0\t 0", {0, 0, 0}},
        {"5 0 0.25 0.5 0.25 0.5 0.25 0.25 1 0 2 1", "0.0\t 0", {0, 0}}, // a rate never used
    };
    for (const NoJump& c : cases) {
        RunResult run = run_program("twolawmean", c.answers);
        ASSERT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        // Nothing reaches the grid and no sample dies out: both files are 0 throughout.
        expect_constant_grid(read_file(run.folder / "averagex.dat"), c.first_line, "0.000000");
        expect_constant_grid(read_file(run.folder / "caveragex.dat"), c.first_line, "0.000000");
        EXPECT_EQ(item_sizes(run.console), c.held) << c.answers;
        EXPECT_EQ(dist_sizes(run), c.held) << c.answers;
    }
}

TEST(Twolawmean, RefusesAnswersForWhichTheRunIsUndefined)
{
    const Case cases[] = {
        {"5 0 0.25 0.5 0.25 0.5 0.25 0.25 1 1 5 1", "rate: Rate of an exponential life time 0 is outside its range"},
        {"5 nan 0.25 0.5 0.25 0.5 0.25 0.25 1 1 5 1",
         "rate: Rate of an exponential life time nan is outside its range"},
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 1 -1 5 1", "N0: Initial population size -1 is negative"},
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 1 1 0 1", "S: Samples 0 is outside its range"},
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 1 0 -1 1", "S: Samples -1 is outside its range"},
    };
    for (const Case& c : cases)
        expect_refused("twolawmean", c.answers, c.expected);
}

TEST(Twolawmean, UnreadableAnswersStopTheDialogue)
{
    const Case cases[] = {
        {"many", "K: cannot read Carrying capacity: expected an integer, found \"many\""},
        {"5 1 0.25 0.5 0.25 0.5 ?", "q[1]: cannot read q(2): expected a number, found \"?\""},
    };
    for (const Case& c : cases)
        expect_unreadable("twolawmean", c.answers, c.expected);
}

TEST(Twolawmean, AnAverageThatFailsLeavesNoResultOfItsOwn)
{
    // The two averages are written after the last sample, the survivors' first; by then
    // distx.dat is complete, but a failed run leaves no result of its own.
    const char* answers = "3 1 0.45 0.3 0.15 0.45 0.3 0.15 3 2 40 5";
    const FileCase late[] = {
        {"mkdir caveragex.dat", "cannot create caveragex.dat"},
        {"ln -s /dev/full averagex.dat", "cannot write averagex.dat: No space left on device"},
    };
    for (const FileCase& c : late) {
        RunResult run = expect_file_failure("twolawmean", answers, c.setup, c.expected);
        EXPECT_EQ(read_file(run.folder / "distx.dat"), "<missing distx.dat>") << c.setup;
    }
}

TEST(Twolawmean, RefusesTimesWithoutAGridAndLawsWithoutAMean)
{
    const Case cases[] = {
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 0 4 2 1", "T: Time to be observed 0 is outside its range: its 10000 grid "
                                                    "times need a positive finite number"},
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 -1 4 2 1", "T: Time to be observed -1 is outside its range"},
        {"5 1 0.25 0.5 0.25 0.5 0.25 0.25 inf 4 2 1", "T: Time to be observed inf is outside its range"},
        {"5 1 0.25 0.5 0.25 0.5 inf 0.25 1 4 2 1", "q[1]: q(2) inf is outside its range: it must be a finite number"},
        {"5 1 0.25 0.5 0.25 0.5 1e308 0 1 4 2 1", "q: The offspring probabilities q(0) to q(4) have the mean"},
        {"5 1 0.25 1e308 0 0.5 0.25 0.25 1 4 2 1", "p: The offspring probabilities p(0) to p(4) have the mean"},
        // Either law can take a death to no offspring, so one individual is the smallest size.
        {"5 5e-308 0 0.5 0.5 0.5 0.25 0.25 1 4 2 1", "as small as 5e-308"},
    };
    for (const Case& c : cases)
        expect_refused("twolawmean", c.answers, c.expected);
    // Neither law leaves no offspring: the size never falls below 4, and 4 * 5e-308 will do.
    RunResult run = run_program("twolawmean", "5 5e-308 0 0.5 0.5 0 0.5 0.5 1 4 2 1");
    EXPECT_EQ(run.status, 0) << run.errors;
}

} // namespace
