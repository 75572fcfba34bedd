// markovlimit: the sizes at T of the Markov branching samples alive then, the count
// appended to the report, and the answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const char* const EIGHT_SAMPLES = "1 0.25 0.5 0.25 1 1 8 1\n";

TEST(Markovlimit, WholeDialogueWithTheCountAppendedToTheReport)
{
    // Sample 1 is markovpath's reference path: size 2 at T = 1, and 1 after its first
    // death past T (console). Of the others (cross-checked with an independent
    // simulation) sample 3 dies out before T and leaves no line, and sample 7's
    // extinction is its first death past T: size 1 at T, 0 on the console. The count 7
    // is the number of lines of distx.dat.
    expect_fixture(run_program("markovlimit", EIGHT_SAMPLES), "markov/fixtures/markovlimit/mixed");
}

TEST(Markovlimit, SamplesWithFewOrNoDeaths)
{
    struct Few {
        const char* answers;
        const char* items;
        const char* dist;
        const char* count;
    };
    const Few cases[] = {
        {"1 0.25 0.5 0.25 1 0 3 1", "0\t0\t0\t", "", "0"},           // extinct from the start
        {"1 0.25 0.5 0.25 0 4 3 1", "4\t4\t4\t", "4\n4\n4\n", "3"},  // no time: the size at T is N0
        {"0 0.25 0.5 0.25 -1 4 2 1", "4\t4\t", "4\n4\n", "2"},       // and a rate never used
        {"1 0.25 0.5 0.25 1 1 0 1", "", "", "0"},                    // no samples
        {"0 0.25 0.5 0.25 1 1 -2 1", "", "", "0"},
        // Seed 1's first death, at 0.00125, ends the sample without offspring: alive at
        // T = 0.001 with the size 1, but extinct before T = 0.002.
        {"1 1 0 0 0.001 1 1 1", "0\t", "1\n", "1"},
        {"1 1 0 0 0.002 1 1 1", "0\t", "", "0"},
    };
    for (const Few& c : cases) {
        RunResult run = run_program("markovlimit", c.answers);
        ASSERT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        EXPECT_EQ(run.console.substr(run.console.rfind("\n\n") + 2), c.items) << c.answers;
        EXPECT_EQ(read_file(run.folder / "distx.dat"), c.dist) << c.answers;
        std::string report = read_file(run.folder / "datax.dat");
        EXPECT_EQ(report.substr(report.rfind("\n\n") + 2), std::string(" Samples not extinct = ") + c.count + "\n")
            << c.answers;
    }
}

TEST(Markovlimit, TheReportStaysOpenUntilTheEnd)
{
    // A report that cannot be written fails only when it is closed, after the count:
    // by then every sample has run, but a failed run leaves no result of its own.
    RunResult run = expect_file_failure("markovlimit", EIGHT_SAMPLES, "echo old > distx.dat; ln -s /dev/full datax.dat",
                                        "cannot write datax.dat: No space left on device");
    EXPECT_EQ(read_file(run.folder / "distx.dat"), "old\n");
}

TEST(Markovlimit, RefusesAnswersForWhichNoDeathCanBeCarriedOut)
{
    const Case cases[] = {
        {"0 0.25 0.5 0.25 1 1 5 1", "rate: Rate of an exponential life time 0 is outside its range"},
        {"nan 0.25 0.5 0.25 1 1 5 1", "rate: Rate of an exponential life time nan is outside its range"},
        {"1 0.25 0.5 0.25 1 -7 5 1", "N0: Initial population size -7 is negative"},
    };
    for (const Case& c : cases)
        expect_refused("markovlimit", c.answers, c.expected);
}

TEST(Markovlimit, UnreadableAnswersStopTheDialogue)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 soon", "T: cannot read Time to be observed: expected a number, found \"soon\""},
        {"1 0.25 0.5 0.25 1 1 five", "S: cannot read Samples: expected an integer, found \"five\""},
    };
    for (const Case& c : cases)
        expect_unreadable("markovlimit", c.answers, c.expected);
}

TEST(Markovlimit, ConsoleItemsThatCannotBeWrittenAreNotASuccess)
{
    // 600 items "0\t" stay in the console buffer until the run ends; under a limit of
    // one kilobyte their final write fails after every result file is complete, and the
    // files do not take their names.
    RunResult run = expect_file_failure("markovlimit", "1 0.5 0.5 0 1 0 600 1", "ulimit -f 1",
                                        "cannot write standard output: File too large");
    EXPECT_EQ(files_left(run), "");
}

TEST(Markovlimit, RefusesValuesNoSampleCanUse)
{
    const Case cases[] = {
        // Without an end in time there is no size at T.
        {"1 0.25 0.5 0.25 inf 1 5 1", "T: Time to be observed inf is outside its range: it must be a finite number"},
        {"1 0.25 0.5 0.25 -inf 1 5 1", "T: Time to be observed -inf is outside its range"},
        {"1 0.25 0.5 0.25 nan 1 5 1", "T: Time to be observed nan is outside its range"},
        // The report shows the variance: 4 * 1e200 is finite, its square is not.
        {"1 0.5 1e200 0 1 1 5 1", "law: The offspring probabilities p(0) to p(4) have the variance -inf: it must be a "
                                  "finite number"},
        {"1e-320 0.25 0.5 0.25 1 1 5 1", "as small as 9.99989e-321"},
    };
    for (const Case& c : cases)
        expect_refused("markovlimit", c.answers, c.expected);
}

} // namespace
