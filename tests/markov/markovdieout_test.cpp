// markovdieout: the extinction times of Markov branching samples stopped at T or at the
// size limit, and the answers and files it refuses.

#include <gtest/gtest.h>

#include <cstdio>

#include "offspring.h"
#include "random.h"
#include "run_program.h"

namespace {

TEST(Markovdieout, WholeDialogueWithEveryWayASampleCanEnd)
{
    // Sample 1 is markovpath's reference path, alive past T = 1: no line. Of the eight
    // samples (cross-checked with an independent simulation) one dies out at 0.191, one
    // dies out at 3.121 with the first death after T, one reaches the limit 10 and five
    // are alive past T.
    expect_fixture(run_program("markovdieout", "1 0.25 0.5 0.25 1 1 10 8 1\n"),
                   "markov/fixtures/markovdieout/mixed");
}

TEST(Markovdieout, RunsThatCannotGoFar)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 1 5 5 3 1", ""},                      // starting at the limit
        {"1 0.25 0.5 0.25 1 6 5 3 1", ""},                      // and above it
        {"0 0.25 0.5 0.25 1 6 5 3 1", ""},                      // with a rate that is never used
        {"1 0.25 0.5 0.25 1 0 10 3 1", "0.000\n0.000\n0.000\n"}, // extinct from the start
        {"1 0.25 0.5 0.25 0 2 10 3 1", ""},                     // no time to observe
        {"1 0.25 0.5 0.25 -1 2 10 3 1", ""},
        {"1 0.25 0.5 0.25 1 2 10 0 1", ""},                     // no samples
        {"0 0.25 0.5 0.25 1 2 10 -3 1", ""},
        // Seed 1's first death comes at 0.00125, after T: it is carried out and written.
        {"1 1 0 0 0.001 1 10 1 1", "0.001\n"},
    };
    for (const Case& c : cases)
        expect_written("markovdieout", c.answers, "extinctx.dat", c.expected);
}

TEST(Markovdieout, ASampleThatReachesTheLimitIsAbandoned)
{
    // With one individual and the limit 2, the first death either ends the sample (no
    // offspring) or takes it to the limit: each sample is one death, two draws, and only
    // those without offspring leave their time, though the others could still die out.
    RunResult run = run_program("markovdieout", "1 0.5 0.5 0 100 1 2 60 3");
    ASSERT_EQ(run.status, 0) << run.errors;
    const OffspringLaw law{{0.5, 0.0, 0.5, 0.0, 0.0}};
    std::string expected;
    int abandoned = 0;
    random_seed(3);
    for (int s = 1; s <= 60; ++s) {
        double t = waiting_time(1.0) + 0.0;
        if (sample_offspring(law, uniform_variate()) == 0) {
            char line[32];
            std::snprintf(line, sizeof line, "%5.3f\n", t);
            expected += line;
        } else {
            abandoned = abandoned + 1;
        }
    }
    ASSERT_NE(expected, "");
    EXPECT_EQ(read_file(run.folder / "extinctx.dat"), expected);
    // Every death happens long before T = 100, so each sample taken to the limit is
    // counted on standard error.
    ASSERT_GT(abandoned, 0);
    EXPECT_EQ(run.errors, "markovdieout: " + std::to_string(abandoned) +
                              " of 60 samples were abandoned at the size limit 2 before the time 100, so "
                              "extinctx.dat has no line for them although some might have died out by then\n");
}

TEST(Markovdieout, TheLargestNumberOfSamplesRunsToTheEnd)
{
    // Samples that start at the limit end at once, so all 2147483647 run in seconds; a
    // sample counter that cannot pass the last sample would run on until the CPU limit.
    RunResult run = run_program("markovdieout", "1 0.25 0.5 0.25 1 5 5 2147483647 1", "ulimit -t 60");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "extinctx.dat"), "");
    EXPECT_EQ(run.errors, "markovdieout: 2147483647 of 2147483647 samples were abandoned at the size limit 5 "
                          "before the time 1, so extinctx.dat has no line for them although some might have died "
                          "out by then\n");
}

TEST(Markovdieout, RefusesAnswersForWhichNoDeathCanBeCarriedOut)
{
    const Case cases[] = {
        {"0 0.25 0.5 0.25 1 1 10 5 1", "rate: Rate of an exponential life time 0 is outside its range"},
        {"-2 0.25 0.5 0.25 1 1 10 5 1", "rate: Rate of an exponential life time -2 is outside its range"},
        {"inf 0.25 0.5 0.25 1 1 10 5 1", "rate: Rate of an exponential life time inf is outside its range"},
        {"1 0.25 0.5 0.25 1 -1 10 5 1", "N0: Initial population size -1 is negative"},
        {"1 0.25 0.5 0.25 1 -1 -10 0 1", "N0: Initial population size -1 is negative"},
    };
    for (const Case& c : cases)
        expect_refused("markovdieout", c.answers, c.expected);
}

TEST(Markovdieout, UnreadableAnswersStopTheDialogue)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 1 1 big", "limit: cannot read Size limited to a CBP: expected an integer, found \"big\""},
        {"1 x", "law[0]: cannot read p(0): expected a number, found \"x\""},
    };
    for (const Case& c : cases)
        expect_unreadable("markovdieout", c.answers, c.expected);
}

TEST(Markovdieout, RefusesValuesNoSampleCanUse)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 nan 1 10 5 1", "T: Time to be observed nan is outside its range"},
        {"nan 0.25 0.5 0.25 1 10 10 5 1", "rate: Rate of an exponential life time nan"}, // no death, no NaN answer
        {"1 0.25 0.5 1e308 1 1 10 5 1", "law: The offspring probabilities p(0) to p(4) have the mean"},
        {"5e-308 0.25 0.5 0.25 1 1 10 5 1", "as small as 5e-308"},
    };
    for (const Case& c : cases)
        expect_refused("markovdieout", c.answers, c.expected);
}

TEST(Markovdieout, ADeathTimePastTheLargestTimeEndsTheRun)
{
    // At 1e-307 per individual the waiting times are near 1e307; with no end in time a
    // critical sample of seed 1 sums them past the largest double before it dies out.
    RunResult run = run_program("markovdieout", "1e-307 0.5 0.5 0 inf 1 1000 20 1");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "markovdieout: -: the time of a jump passed 1.79769e+308, the largest time a run can hold\n");
    EXPECT_EQ(read_file(run.folder / "extinctx.dat").find("inf"), std::string::npos);
}

} // namespace
