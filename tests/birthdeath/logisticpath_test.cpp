// logisticpath: the staircase of the pure birth process with a carrying capacity, and
// the answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

TEST(Logisticpath, ReferenceRunForCapacityTenRateOneTimeTenSizeOneSeedOne)
{
    // Carries the model's reference values: 19 lines, jumps at 0.001, 0.520, 0.622,
    // 1.311, 1.663, 1.935, 2.141, 3.555 and 5.478, the last one reaching the capacity 10.
    expect_fixture(run_program("logisticpath", "10 1 10 1 1\n"), "birthdeath/fixtures/logisticpath/reference");
}

TEST(Logisticpath, NoJumpWithoutTimeOrRoomToGrow)
{
    // A size at or above the capacity runs as entered, whatever the birth rate.
    const Case cases[] = {
        {"10 1 0 1 1", "0.000\t          1\n"},
        {"10 1 -1 1 1", "0.000\t          1\n"},
        {"10 1 5 10 1", "0.000\t         10\n"},
        {"10 0 5 12 1", "0.000\t         12\n"},
        {"0 0 5 0 1", "0.000\t          0\n"},
    };
    for (const Case& c : cases)
        expect_written("logisticpath", c.answers, "samplex.dat", c.expected);
}

TEST(Logisticpath, TheBirthFromOneBelowTheCapacityIsTheLast)
{
    // At size 4 of 5 the rate is 4 * (1 - 4/5) = 0.8; seed 7 draws 61 first, so the
    // jump lies at -ln(1 - 61/32768) / 0.8 = 0.002, and nothing follows it before T = 1000.
    expect_written("logisticpath", "5 1 1000 4 7", "samplex.dat",
                   "0.000\t          4\n0.002\t          4\n0.002\t          5\n");
}

TEST(Logisticpath, AWaitingTimeOfZeroRepeatsThePreviousTime)
{
    // Seed 20057 draws the raw value 0 first: U = 1, so the first birth comes at time 0.
    RunResult run = run_program("logisticpath", "10 1 1 3 20057");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "samplex.dat").substr(0, 3 * 18),
              "0.000\t          3\n0.000\t          3\n0.000\t          4\n");
}

TEST(Logisticpath, RefusesAnswersWithoutAPositiveBirthRateBeforeAnyFile)
{
    const Case cases[] = {
        {"10 1 1 -1 1", "N0: Initial size of the process -1"},
        {"0 1 0 -1 1", "N0: Initial size of the process -1"},
        {"10 1 1 0 1", "K,T,N0: Initial size of the process 0"},
        {"10 0 1 1 1", "birth_rate: Birth rate 0"},
        {"10 -2 1 1 1", "birth_rate: Birth rate -2"},
        {"10 nan 1 1 1", "birth_rate: Birth rate nan"},
        {"10 inf 1 1 1", "birth_rate: Birth rate inf"},
        {"ten", "K: cannot read Carrying capacity"},
    };
    for (const Case& c : cases)
        expect_refused("logisticpath", c.answers, c.expected);
}

TEST(Logisticpath, RefusesValuesNoPathCanUse)
{
    // The total rate n * lambda * (1 - n/K) over the sizes n0 to K - 1 is smallest at an
    // end: from 5 towards 10 that is 9 * lambda * 0.1, below the first birth's 2.5 * lambda.
    // The longest waiting time, 15 ln 2 / R, is finite only from R = 5.7836e-308 on.
    const Case cases[] = {
        {"10 1 nan 1 1", "T: Time to be simulated nan is outside its range: it must be a number"},
        {"10 nan 0 1 1", "birth_rate: Birth rate nan"}, // no birth, but no answer may be NaN
        {"10 6e-308 1 5 1",
         "birth_rate: Birth rate 6e-308 is outside its range: its jumps can have a total rate as small "
                            "as 5.4e-308, and waiting times are finite only from a total rate of 5.78364e-308 on"},
        {"10 6e-308 1 1 1", "as small as 5.4e-308"},
    };
    for (const Case& c : cases)
        expect_refused("logisticpath", c.answers, c.expected);
    RunResult run = run_program("logisticpath", "10 7e-308 1 5 1");
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST(Logisticpath, AnInfiniteTimeRunsToTheCapacity)
{
    RunResult run = run_program("logisticpath", "10 1 inf 1 1");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(read_file(run.folder / "samplex.dat").ends_with("\t         10\n"));
}

} // namespace
