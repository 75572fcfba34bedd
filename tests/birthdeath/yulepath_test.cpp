// yulepath: the staircase of the simple birth process, and the answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const char* const PROMPTS[] = {
    " Birth rate (any positive real number) = ",
    " Time to be simulated (positive real number<=10) = ",
    " Initial size of the process (small positive integer) = ",
    " Random number seed (any integer) = ",
};

TEST(Yulepath, ReferenceRunForRateOneTimeOneSizeOneSeedOne)
{
    // The jump times 0.001, 0.416, 0.487, 0.901, 1.077 and the final size 6 are the
    // model's reference values for this run.
    expect_fixture(run_program("yulepath", "1 1 1 1\n"), "birthdeath/fixtures/yulepath/reference");
}

TEST(Yulepath, NoJumpWhenTheTimeIsNotPositive)
{
    for (const char* time : {"0", "-2.5"})
        expect_written("yulepath", std::string("1 ") + time + " 4 1", "samplex.dat", "0.000\t          4\n");
}

TEST(Yulepath, AWaitingTimeOfZeroRepeatsThePreviousTime)
{
    // Seed 20057 draws the raw value 0 first: U = 1, so the first birth comes at time 0.
    RunResult run = run_program("yulepath", "1 0.0000001 3 20057");
    EXPECT_EQ(run.status, 0) << run.errors;
    std::string path = read_file(run.folder / "samplex.dat");
    EXPECT_EQ(path.substr(0, 3 * 18), "0.000\t          3\n0.000\t          3\n0.000\t          4\n");
}

TEST(Yulepath, ZeroSizeAndNoTimeRunsWithoutAJump)
{
    expect_written("yulepath", "0 0 0 5", "samplex.dat", "0.000\t          0\n");
}

TEST(Yulepath, RefusesAnswersWithoutAPositiveBirthRateBeforeAnyFile)
{
    const Case cases[] = {
        {"0 1 1 1", "birth_rate: Birth rate 0"},
        {"-1 1 1 1", "birth_rate: Birth rate -1"},
        {"nan 1 1 1", "birth_rate: Birth rate nan"},
        {"inf 1 1 1", "birth_rate: Birth rate inf"},
        {"1 1 0 1", "T,N0: Initial size of the process 0"},
        {"1 0 -3 1", "N0: Initial size of the process -3"},
    };
    for (const Case& c : cases)
        expect_refused("yulepath", c.answers, c.expected);
}

TEST(Yulepath, UnreadableAnswersStopTheDialogueAndTouchNoFile)
{
    const Case cases[] = {
        {"abc", "birth_rate: cannot read Birth rate: expected a number, found \"abc\""},
        {"1 1 x2", "N0: cannot read Initial size of the process: expected an integer, found \"x2\""},
        {"1 1 99999999999 1", "N0: cannot read Initial size of the process: expected an integer from"},
        {"1 1 1", "seed: cannot read Random number seed: expected an integer, found the end of input"},
        {"", "birth_rate: cannot read Birth rate: expected a number, found the end of input"},
    };
    for (const Case& c : cases)
        expect_unreadable("yulepath", c.answers, c.expected);
}

TEST(Yulepath, TheDialogueShowsEveryPromptWithItsEcho)
{
    RunResult run = run_program("yulepath", "1 0 1 7");
    std::string expected;
    for (const char* prompt : PROMPTS)
        expected += std::string(prompt) + "\n";
    EXPECT_EQ(run.console, expected + "\n");
}

TEST(Yulepath, RefusesValuesNoPathCanUse)
{
    // The longest waiting time, 15 ln 2 / R, is finite only from R = 5.7836e-308 on; the
    // size only grows, so the first birth, at N0 * lambda, has the smallest total rate.
    const Case cases[] = {
        {"1 nan 1 1", "T: Time to be simulated nan is outside its range: it must be a number"},
        {"nan 0 0 1", "birth_rate: Birth rate nan"}, // no birth, but no answer may be NaN
        {"1 inf 1 1", "T: Time to be simulated inf is outside its range: it must be a finite number"},
        {"1 -inf 1 1", "T: Time to be simulated -inf is outside its range: it must be a finite number"},
        {"1e-320 1 1 1",
         "birth_rate: Birth rate 9.99989e-321 is outside its range: its jumps can have a total rate as small "
                         "as 9.99989e-321, and waiting times are finite only from a total rate of 5.78364e-308 on"},
        {"5.78e-308 1 1 1", "as small as 5.78e-308"},
        {"5e-309 1 10 1", "as small as 5e-308"},
    };
    for (const Case& c : cases)
        expect_refused("yulepath", c.answers, c.expected);
    // Just above the smallest total rate every waiting time is finite: one birth, far
    // beyond T, with a finite time in the file.
    for (const char* answers : {"5.79e-308 1 1 1", "6e-309 1 10 1"}) {
        RunResult run = run_program("yulepath", answers);
        EXPECT_EQ(run.status, 0) << answers << ": " << run.errors;
        std::vector<std::string> lines = lines_of(read_file(run.folder / "samplex.dat"));
        ASSERT_EQ(lines.size(), 3u) << answers;
        EXPECT_EQ(lines[2].find("inf"), std::string::npos) << lines[2];
        EXPECT_GT(std::stod(lines[2]), 1e300) << answers;
    }
}

} // namespace
