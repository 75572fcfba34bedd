// outbreakfate: the epidemic and extinction times of many density-dependent samples, the
// shares appended to the report, and what it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const char* const REPORT_HEAD =
    " << Epidemic and extinction time of a density-dependent birth and death process >>\n\n";

TEST(Outbreakfate, TwentySamplesSplitBetweenTheTwoFiles)
{
    // The first sample follows the reference epidemic path of rates 2 and 1 among 10 from
    // one infected with seed 1, which dies out at 1.07202221: 1.072 opens "extinctx.dat".
    // The two files hold 10 + 10 lines, one per sample, and the shares are 0.500 each.
    expect_fixture(run_program("outbreakfate", "2 1 1 10 20 1\n"), "birthdeath/fixtures/outbreakfate/mixed-endings");
}

TEST(Outbreakfate, SamplesStartingAtAnEndingEndThereAtTimeZero)
{
    // Rates are not needed, and not refused, when no sample has an event.
    struct Ending {
        const char* answers;
        const char* extinct;
        const char* epidemic;
        const char* shares;
    };
    const Ending cases[] = {
        {"2 1 0 10 3 1", "0.000\n0.000\n0.000\n", "", "1.000\n\n Epidemic probability = 0.000\n\n"},
        {"0 0 0 -4 2 1", "0.000\n0.000\n", "", "1.000\n\n Epidemic probability = 0.000\n\n"},
        {"2 1 5 5 3 1", "", "0.000\n0.000\n0.000\n", "0.000\n\n Epidemic probability = 1.000\n\n"},
        {"inf 0 7 3 2 1", "", "0.000\n0.000\n", "0.000\n\n Epidemic probability = 1.000\n\n"},
        {"1 1 1 -5 4 1", "", "0.000\n0.000\n0.000\n0.000\n", "0.000\n\n Epidemic probability = 1.000\n\n"},
    };
    for (const Ending& c : cases) {
        RunResult run = run_program("outbreakfate", c.answers);
        EXPECT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        EXPECT_EQ(read_file(run.folder / "extinctx.dat"), c.extinct) << c.answers;
        EXPECT_EQ(read_file(run.folder / "epidemicx.dat"), c.epidemic) << c.answers;
        std::string report = read_file(run.folder / "datax.dat");
        EXPECT_TRUE(report.starts_with(REPORT_HEAD)) << report;
        EXPECT_TRUE(report.ends_with(std::string("\n\n Extinction probability = ") + c.shares)) << report;
    }
}

TEST(Outbreakfate, AVariateEqualToTheDeathProbabilityIsABirth)
{
    // With 1 infected of 2 the death probability is 1 / ((1 - 1/2) * 2 + 1) = 0.5. Seed
    // 14116 draws 13367 and then 16384, so U2 = 0.5: a birth, which makes everybody
    // infected at -ln(1 - 13367/32768) / 2 = 0.262.
    RunResult run = run_program("outbreakfate", "2 1 1 2 1 14116");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "extinctx.dat"), "");
    EXPECT_EQ(read_file(run.folder / "epidemicx.dat"), "0.262\n");
}

TEST(Outbreakfate, RefusesAnswersWithoutSamplesOrRatesBeforeAnyFile)
{
    const Case cases[] = {
        {"2 1 1 10 0 1", "S: Samples 0"},
        {"2 1 1 10 -3 1", "S: Samples -3"},
        {"2 1 -1 10 5 1", "N0: Initial size of the process -1"},
        {"-1 1 1 10 5 1", "birth_rate: Birth rate -1"},
        {"1 -1 1 10 5 1", "death_rate: Death rate -1"},
        {"inf 1 1 10 5 1", "birth_rate: Birth rate inf"},
        {"1 nan 1 10 5 1", "death_rate: Death rate nan"},
        {"0 0 1 10 5 1", "birth_rate,death_rate: Birth rate 0 and Death rate 0 are both 0"},
        {"2 1 1 ten", "N: cannot read Total population size"},
    };
    for (const Case& c : cases)
        expect_refused("outbreakfate", c.answers, c.expected);
}

TEST(Outbreakfate, OfTwoFilesThatFailTheReportClosedFirstIsNamed)
{
    // The report stays open for the whole run and is closed first, before the two result files.
    expect_file_failure("outbreakfate", "2 1 0 10 10 1", "ln -s /dev/full datax.dat && ln -s /dev/full extinctx.dat",
                        "cannot write datax.dat");
}

TEST(Outbreakfate, RefusesValuesNoSampleCanUse)
{
    // With deaths, one infected among two left has the smallest total rate, b / 2 + d;
    // without them M stays N and n only grows, and an end of n0..N-1 has it. The longest
    // waiting time, 15 ln 2 / R, is finite only from R = 5.7836e-308 on.
    const Case cases[] = {
        {"nan 1 0 10 3 1", "birth_rate: Birth rate nan"}, // no event, but no answer may be NaN
        {"1 nan 0 10 3 1", "death_rate: Death rate nan"},
        {"1e-307 1e-309 1 5 1 1",
         "birth_rate,death_rate: Birth rate 1e-307 and Death rate 1e-309 give jumps a total rate as small as "
                                  "5.1e-308: waiting times are finite only from a total rate of 5.78364e-308 on"},
        {"1e-307 0 1 2 1 1", "as small as 5e-308"},
        {"5.5e-308 0 5 100 1 1", "as small as 5.445e-308"},
    };
    for (const Case& c : cases)
        expect_refused("outbreakfate", c.answers, c.expected);
}

} // namespace
