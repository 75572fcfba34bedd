// gainlossdieout: the extinction times of many linear birth-death samples, and the
// answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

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
    const Case cases[] = {
        {"1 2 1000 1 1000 0 1", ""},
        {"1 2 1000 1 1000 -4 1", ""},
        {"1 2 1000 5 5 3 1", ""},
        {"1 2 0 1 1000 3 1", ""},
        {"0 0 -1 1 1000 3 1", ""},
        {"0 0 5 0 10 3 1", "0.000\n0.000\n0.000\n"},
        {"-inf 1 5 0 0 2 1", "0.000\n0.000\n"},
    };
    for (const Case& c : cases)
        expect_written("gainlossdieout", c.answers, "extinctx.dat", c.expected);
}

TEST(Gainlossdieout, ASampleReachingTheLimitIsAbandoned)
{
    // With L = 2 every sample makes one jump. Seed 1 draws the kinds 18467, 26500, 15724,
    // 29358, 24464: U2 = 0.436, 0.191, 0.520, 0.104, 0.253 against p = 1/3, so samples 1
    // and 3 die, at -ln(1 - 41/32768)/3 = 0.000 and -ln(1 - 19169/32768)/3 = 0.293.
    expect_written("gainlossdieout", "1 2 1000 1 2 5 1", "extinctx.dat", "0.000\n0.293\n");
}

TEST(Gainlossdieout, RefusesAnswersWithoutAPositiveTotalRateBeforeAnyFile)
{
    const Case cases[] = {
        {"1 2 1000 -1 1000 5 1", "N0: Initial size of the process -1"},
        {"1 2 1000 -1 1000 0 1", "N0: Initial size of the process -1"},
        {"0 0 1 1 10 5 1", "birth_rate,death_rate: Birth rate 0 and Death rate 0 add up to 0"},
        {"-3 1 1 1 10 5 1", "add up to -2"},
        {"nan 1 1 1 10 5 1", "birth_rate: Birth rate nan"},
        {"1 -inf 1 1 10 5 1", "death_rate: Death rate -inf"},
        {"1 2 1000 1 1000 5", "seed: cannot read Random number seed"},
    };
    for (const Case& c : cases)
        expect_refused("gainlossdieout", c.answers, c.expected);
}

TEST(Gainlossdieout, RefusesValuesNoSampleCanUse)
{
    // While deaths can happen the size can fall to 1, where the total rate is the sum of
    // the rates; the longest waiting time, 15 ln 2 / R, is finite only from 5.7836e-308 on.
    const Case cases[] = {
        {"nan 1 5 0 0 2 1", "birth_rate: Birth rate nan"}, // no jump, but no answer may be NaN
        {"1 2 nan 1 10 5 1", "T: Time to be simulated nan is outside its range: it must be a number"},
        {"3e-308 2e-308 1 5 10 5 1",
         "birth_rate,death_rate: Birth rate 3e-308 and Death rate 2e-308 give jumps a total rate as small "
                                     "as 5e-308: waiting times are finite only from a total rate of 5.78364e-308 on"},
    };
    for (const Case& c : cases)
        expect_refused("gainlossdieout", c.answers, c.expected);
}

TEST(Gainlossdieout, SamplesAbandonedAtTheLimitAreCountedOnStandardError)
{
    // Only samples stopped at L while time was left count: those starting at L or above
    // with T > 0 too, but not when T ends them at once, nor when none reaches L.
    const Case cases[] = {
        {"1 2 1000 1 2 5 1", "gainlossdieout: 3 of 5 samples were abandoned at the size limit 2 before the time "
                             "1000, so extinctx.dat has no line for them although some might have died out by then\n"},
        {"1 2 1000 5 5 3 1", "gainlossdieout: 3 of 3 samples were abandoned at the size limit 5 before the time "
                             "1000, so extinctx.dat has no line for them although some might have died out by then\n"},
        {"1 2 0 5 5 3 1", ""},
        {"1 2 1000 1 1000 5 1", ""},
    };
    for (const Case& c : cases) {
        RunResult run = run_program("gainlossdieout", c.answers);
        EXPECT_EQ(run.status, 0) << c.answers;
        EXPECT_EQ(run.errors, c.expected) << c.answers;
    }
}

} // namespace
