// markovpath: the staircase of one Markov branching path, and the answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// Lambda 1, the law p(0) = 0.25, p(2) = 0.5, p(3) = 0.25, T 1, N0 1, seed 1.
const char* const REFERENCE = "1 0.25 0.5 0.25 1 1 1\n";

TEST(Markovpath, ReferenceRun)
{
    // The nine lines are the model's reference path: jumps at 0.001 (1 to 2), 0.109
    // (2 to 1), 0.988 (1 to 2) and 1.204 (2 to 1), the last one beyond T.
    expect_fixture(run_program("markovpath", REFERENCE), "markov/fixtures/markovpath/reference");
}

TEST(Markovpath, NoDeathLeavesTheFirstLineOnly)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 1 0 1", "0.000\t          0\n"},  // an empty population
        {"1 0.25 0.5 0.25 0 4 1", "0.000\t          4\n"},  // no time to observe
        {"1 0.25 0.5 0.25 -2.5 4 1", "0.000\t          4\n"},
        {"0 0.25 0.5 0.25 0 4 1", "0.000\t          4\n"},  // a rate that is never used
    };
    for (const Case& c : cases)
        expect_written("markovpath", c.answers, "samplex.dat", c.expected);
}

TEST(Markovpath, ALawWithoutOffspringStepsDownToExtinction)
{
    // No offspring variate of seed 1 among the first five is exactly 1, so each death
    // lowers the size by one, whatever its time; the path ends at 0.
    RunResult run = run_program("markovpath", "1 1 0 0 1000 5 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines = lines_of(read_file(run.folder / "samplex.dat"));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "0.000\t          5");
    for (int death = 1; death <= 5; ++death) {
        const std::string& before = lines[2 * death - 1];
        const std::string& after = lines[2 * death];
        EXPECT_EQ(before.substr(0, before.find('\t')), after.substr(0, after.find('\t'))) << "one time per jump";
        EXPECT_EQ(std::stoi(before.substr(before.find('\t') + 1)), 6 - death);
        EXPECT_EQ(std::stoi(after.substr(after.find('\t') + 1)), 5 - death);
    }
}

TEST(Markovpath, AnOffspringVariateOfOneGivesFourOffspring)
{
    // Seed 59255510 draws the raw value 0 second: the first offspring variate is exactly
    // 1, above every cumulative sum, so the law without offspring still yields 4.
    RunResult run = run_program("markovpath", "1 1 0 0 1000 1 59255510");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines = lines_of(read_file(run.folder / "samplex.dat"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(lines[1].find('\t')), "\t          1");
    EXPECT_EQ(lines[2].substr(lines[2].find('\t')), "\t          4");
}

TEST(Markovpath, TheSameSeedGivesTheSameFileAndAnotherSeedAnother)
{
    const char* answers = "1 0.2 0.5 0.3 3 10 -77";
    std::string first = read_file(run_program("markovpath", answers).folder / "samplex.dat");
    EXPECT_EQ(read_file(run_program("markovpath", answers).folder / "samplex.dat"), first);
    EXPECT_NE(read_file(run_program("markovpath", "1 0.2 0.5 0.3 3 10 -78").folder / "samplex.dat"), first);
}

TEST(Markovpath, RefusesAnswersForWhichNoDeathCanBeCarriedOut)
{
    const Case cases[] = {
        {"0 0.25 0.5 0.25 1 1 1", "rate: Rate of an exponential life time 0 is outside its range"},
        {"-1 0.25 0.5 0.25 1 1 1", "rate: Rate of an exponential life time -1 is outside its range"},
        {"nan 0.25 0.5 0.25 1 1 1", "rate: Rate of an exponential life time nan is outside its range"},
        {"inf 0.25 0.5 0.25 1 1 1", "rate: Rate of an exponential life time inf is outside its range"},
        {"1 0.25 0.5 0.25 1 -3 1", "N0: Initial population size -3 is negative"},
        {"1 0.25 0.5 0.25 0 -3 1", "N0: Initial population size -3 is negative"},
    };
    for (const Case& c : cases)
        expect_refused("markovpath", c.answers, c.expected);
}

TEST(Markovpath, UnreadableAnswersStopTheDialogue)
{
    const Case cases[] = {
        {"fast", "rate: cannot read Rate of an exponential life time: expected a number, found \"fast\""},
        {"1 0.25 half", "law[1]: cannot read p(2): expected a number, found \"half\""},
        {"1 0.25 0.5 0.25 1 1", "seed: cannot read Random number seed: expected an integer, found the end of input"},
    };
    for (const Case& c : cases)
        expect_unreadable("markovpath", c.answers, c.expected);
}

TEST(Markovpath, RefusesValuesNoPathCanUse)
{
    // The longest waiting time, 15 ln 2 / R, is finite only from R = 5.7836e-308 on. A
    // death can leave no offspring when p(0) > 0, so one individual at rate lambda is the
    // smallest total rate; with p(0) = 0 the size never falls below N0.
    const Case cases[] = {
        {"nan 0.25 0.5 0.25 0 1 1", "rate: Rate of an exponential life time nan"}, // no death, but no NaN answer
        {"1 0.25 0.5 0.25 nan 1 1", "T: Time to be observed nan is outside its range: it must be a number"},
        {"1 inf 0.5 0.25 1 1 1", "law[0]: p(0) inf is outside its range: it must be a finite number"},
        {"1 0.25 nan 0.25 1 1 1", "law[1]: p(2) nan is outside its range"},
        {"1 0.25 0.5 -inf 1 1 1", "law[2]: p(3) -inf is outside its range"},
        // p(4) = 1 + 1e308 is finite, 4 * p(4) is not; 2 * 1e308 overflows too, and
        // p(4) = 1 - 0.5 - 1e308 makes the mean inf - inf.
        {"1 -1e308 0 0 1 1 1", "law: The offspring probabilities p(0) to p(4) have the mean inf: it must be a finite "
                               "number"},
        {"1 0.5 1e308 0 1 1 1", "law: The offspring probabilities p(0) to p(4) have the mean"},
        {"5e-308 0.25 0.5 0.25 1 10 1", "rate: Rate of an exponential life time 5e-308 is outside its range: its jumps "
                                        "can have a total rate as small as 5e-308, and waiting times are finite "
                                        "only from a total rate of 5.78364e-308 on"},
    };
    for (const Case& c : cases)
        expect_refused("markovpath", c.answers, c.expected);
    // Accepted: probabilities outside [0, 1] with a finite mean (the variance is not
    // used here), a rate that only N0 = 10 individuals without deaths to 0 make large
    // enough, and an infinite time, which the first death without offspring ends.
    for (const char* answers : {"1 0.5 1e200 0 1 1 1", "1 -0.5 1.5 0 1 1 1", "5e-308 0 0.5 0.5 1 10 1",
                                "1 1 0 0 inf 1 1"}) {
        RunResult run = run_program("markovpath", answers);
        EXPECT_EQ(run.status, 0) << answers << ": " << run.errors;
        EXPECT_EQ(read_file(run.folder / "samplex.dat").find("inf"), std::string::npos) << answers;
    }
}

TEST(Markovpath, ADeathTimePastTheLargestTimeEndsTheRun)
{
    // At 6e-308 per individual the waiting times are near 1e307; with no end in time,
    // seed 22 sums them past the largest double before the path dies out.
    RunResult run = run_program("markovpath", "6e-308 0.5 0.5 0 inf 1 22");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "markovpath: -: the time of a jump passed 1.79769e+308, the largest time a run can hold\n");
    EXPECT_EQ(read_file(run.folder / "samplex.dat").find("inf"), std::string::npos);
}

} // namespace
