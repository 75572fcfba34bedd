// gainlossdieout: the extinction times of many linear birth-death samples, and the
// answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

struct Named {
    const char* answers;
    const char* expected;
};

TEST(Gainlossdieout, ReferenceRunsForRatesOneAndTwoSizeOneLimitThousandSeedOne)
{
    // Carry the model's reference values: with T = 1000 and 5 samples the times 0.000,
    // 0.884, 1.488, 0.042, 0.003; with T = 0.5 and 10 samples the nine times 0.000,
    // 0.391, 0.032, 0.053, 1.488, 0.042, 0.003, 0.253, 0.307.
    expect_fixture(run_program("gainlossdieout", "1 2 1000 1 1000 5 1\n"),
                   "birthdeath/fixtures/gainlossdieout/reference");
    expect_fixture(run_program("gainlossdieout", "1 2 0.5 1 1000 10 1\n"),
                   "birthdeath/fixtures/gainlossdieout/reference-half-time");
}

TEST(Gainlossdieout, SamplesThatCannotJumpWriteWhatTheyStartWith)
{
    // Rates that could not drive a jump are accepted when no sample jumps.
    const Named cases[] = {
        {"1 2 1000 1 1000 0 1", ""},
        {"1 2 1000 1 1000 -4 1", ""},
        {"1 2 1000 5 5 3 1", ""},
        {"1 2 0 1 1000 3 1", ""},
        {"0 0 -1 1 1000 3 1", ""},
        {"0 0 5 0 10 3 1", "0.000\n0.000\n0.000\n"},
        {"nan 1 5 0 0 2 1", "0.000\n0.000\n"},
    };
    for (const Named& c : cases) {
        RunResult run = run_program("gainlossdieout", c.answers);
        EXPECT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        EXPECT_EQ(read_file(run.folder / "extinctx.dat"), c.expected) << c.answers;
    }
}

TEST(Gainlossdieout, ASampleReachingTheLimitIsAbandoned)
{
    // With L = 2 every sample makes one jump. Seed 1 draws the kinds 18467, 26500, 15724,
    // 29358, 24464: U2 = 0.436, 0.191, 0.520, 0.104, 0.253 against p = 1/3, so samples 1
    // and 3 die, at -ln(1 - 41/32768)/3 = 0.000 and -ln(1 - 19169/32768)/3 = 0.293.
    RunResult run = run_program("gainlossdieout", "1 2 1000 1 2 5 1");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "extinctx.dat"), "0.000\n0.293\n");
}

TEST(Gainlossdieout, RefusesAnswersWithoutAPositiveTotalRateBeforeAnyFile)
{
    const Named cases[] = {
        {"1 2 1000 -1 1000 5 1", "Initial size of the process -1"},
        {"1 2 1000 -1 1000 0 1", "Initial size of the process -1"},
        {"0 0 1 1 10 5 1", "Birth rate 0 and Death rate 0 add up to 0"},
        {"-3 1 1 1 10 5 1", "add up to -2"},
        {"nan 1 1 1 10 5 1", "Birth rate nan"},
        {"1 -inf 1 1 10 5 1", "Death rate -inf"},
        {"1 2 1000 1 1000 5", "cannot read Random number seed"},
    };
    for (const Named& c : cases) {
        RunResult run = run_program("gainlossdieout", c.answers);
        EXPECT_EQ(run.status, 2) << c.answers;
        EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
        EXPECT_EQ(files_left(run), "") << c.answers;
    }
}

TEST(Gainlossdieout, FilesThatCannotBeWrittenFailWithTheirName)
{
    const Named cases[] = {
        {"mkdir datax.dat", "cannot create datax.dat"},
        {"mkdir extinctx.dat", "cannot create extinctx.dat"},
        {"ln -s /dev/full extinctx.dat", "cannot write extinctx.dat: No space left on device"},
        {"ulimit -f 1", "cannot write extinctx.dat: File too large"},
    };
    for (const Named& c : cases) {
        // A thousand samples of size 0, each writing a line.
        RunResult run = run_program("gainlossdieout", "1 2 1 0 10 1000 1", c.answers);
        EXPECT_EQ(run.status, 1) << c.answers;
        EXPECT_NE(run.errors.find(c.expected), std::string::npos) << c.answers << ": " << run.errors;
    }
}

} // namespace
