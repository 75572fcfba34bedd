// gainlosspath: the staircase of the linear birth-death process, and the answers and
// files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

TEST(Gainlosspath, ReferenceRunForRatesOneTimeOneSizeOneSeedOne)
{
    // Carries the model's reference values: 23 lines, births at 0.001 and 0.054, a death
    // at 0.201, no extinction, and the last jump at 1.549 from size 3 to size 2.
    expect_fixture(run_program("gainlosspath", "1 1 1 1 1\n"), "birthdeath/fixtures/gainlosspath/reference");
}

TEST(Gainlosspath, NoJumpWithoutTimeOrIndividuals)
{
    // Rates that could not drive a jump (but numbers) are accepted when no jump is made.
    const Case cases[] = {
        {"1 1 0 4 1", "0.000\t          4\n"},
        {"1 1 -2.5 4 1", "0.000\t          4\n"},
        {"1 1 5 0 1", "0.000\t          0\n"},
        {"0 0 5 0 1", "0.000\t          0\n"},
        {"inf -inf 0 3 1", "0.000\t          3\n"},
    };
    for (const Case& c : cases)
        expect_written("gainlosspath", c.answers, "samplex.dat", c.expected);
}

TEST(Gainlosspath, WithoutDeathsAVariateOfOneIsStillADeathAndExtinctionEndsThePath)
{
    // Seed 34205 draws 13433 and then the raw value 0: the first jump comes at
    // -ln(1 - 13433/32768) = 0.528, and U2 = 1 fails the strict test against p = 1.
    expect_written("gainlosspath", "1 0 1 1 34205", "samplex.dat",
                   "0.000\t          1\n0.528\t          1\n0.528\t          0\n");
}

TEST(Gainlosspath, WithoutBirthsEveryJumpIsADeath)
{
    // The last two lines share the time of extinction, well before T = 100.
    expect_written("gainlosspath", "0 1 100 3 1", "samplex.dat",
                   "0.000\t          3\n"
                   "0.000\t          3\n0.000\t          2\n"
                   "0.108\t          2\n0.108\t          1\n"
                   "0.987\t          1\n0.987\t          0\n");
}

TEST(Gainlosspath, AWaitingTimeOfZeroRepeatsThePreviousTime)
{
    // Seed 20057 draws the raw value 0 first: U1 = 1, so the first jump comes at time 0.
    RunResult run = run_program("gainlosspath", "1 1 1 3 20057");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "samplex.dat").substr(0, 3 * 18),
              "0.000\t          3\n0.000\t          3\n0.000\t          2\n");
}

TEST(Gainlosspath, RefusesAnswersWithoutAPositiveTotalRateBeforeAnyFile)
{
    const Case cases[] = {
        {"1 1 1 -1 1", "N0: Initial size of the process -1"},
        {"1 1 0 -1 1", "N0: Initial size of the process -1"},
        {"0 0 1 1 1", "birth_rate,death_rate: Birth rate 0 and Death rate 0 add up to 0"},
        {"1 -3 1 1 1", "birth_rate,death_rate: Birth rate 1 and Death rate -3 add up to -2"},
        {"1e308 1e308 1 1 1", "add up to inf"},
        {"nan 1 1 1 1", "birth_rate: Birth rate nan"},
        {"1 inf 1 1 1", "death_rate: Death rate inf"},
        {"1 1 1 1 x", "seed: cannot read Random number seed"},
    };
    for (const Case& c : cases)
        expect_refused("gainlosspath", c.answers, c.expected);
}

TEST(Gainlosspath, RefusesValuesNoPathCanUse)
{
    // The longest waiting time, 15 ln 2 / R, is finite only from R = 5.7836e-308 on.
    // While deaths can happen (lambda / (lambda + mu) at most 1) the size can fall to 1,
    // where the total rate is lambda + mu itself; with mu < 0 there are births only, and
    // the initial size times the sum is the smallest total rate.
    const Case cases[] = {
        {"nan nan 0 3 1", "birth_rate: Birth rate nan"}, // no jump, but no answer may be NaN
        {"1 1 nan 3 1", "T: Time to be simulated nan is outside its range: it must be a number"},
        {"1e-320 0 1 1 1",
         "birth_rate,death_rate: Birth rate 9.99989e-321 and Death rate 0 give jumps a total rate as small as "
                           "9.99989e-321: waiting times are finite only from a total rate of 5.78364e-308 on"},
        {"3e-308 2e-308 1 1000 1", "as small as 5e-308"},
        {"1e-307 -5e-308 1 1 1", "as small as 5e-308"},
    };
    for (const Case& c : cases)
        expect_refused("gainlosspath", c.answers, c.expected);
    // Births only from 10 individuals: the smallest total rate is 10 * 5e-308.
    RunResult births = run_program("gainlosspath", "1e-307 -5e-308 1 10 1");
    EXPECT_EQ(births.status, 0) << births.errors;
    EXPECT_EQ(read_file(births.folder / "samplex.dat").find("inf"), std::string::npos);
}

TEST(Gainlosspath, AnInfiniteTimeRunsToExtinction)
{
    RunResult run = run_program("gainlosspath", "1 2 inf 3 1");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(read_file(run.folder / "samplex.dat").ends_with("\t          0\n"));
}

TEST(Gainlosspath, AJumpTimePastTheLargestTimeEndsTheRun)
{
    // Total rates of 6e-308 give waiting times near 1e307; with no end in time, seed 2
    // sums them past the largest double before the path dies out.
    RunResult run = run_program("gainlosspath", "3e-308 3e-308 inf 1 2");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "gainlosspath: -: the time of a jump passed 1.79769e+308, the largest time a run can hold\n");
    EXPECT_EQ(read_file(run.folder / "samplex.dat").find("inf"), std::string::npos);
}

} // namespace
