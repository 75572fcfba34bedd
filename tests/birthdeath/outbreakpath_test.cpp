// outbreakpath: the staircase of the density-dependent epidemic, its final uninfected
// size, the removal forced when everybody left is infected, and what it refuses.

#include <gtest/gtest.h>

#include <sstream>

#include "run_program.h"

namespace {

TEST(Outbreakpath, ReferenceRunForCapacityTenRatesTwoAndOneSizeOneSeedOne)
{
    // Carries the model's reference values: 11 lines, births at 0.00044714 and
    // 0.35835932, deaths at 0.04175510, 0.44272746 and 1.07202221 (the last to size 0),
    // and the final uninfected size 7.
    expect_fixture(run_program("outbreakpath", "10 2 1 1 1\n"), "birthdeath/fixtures/outbreakpath/reference");
}

TEST(Outbreakpath, AtCapacityAVariateOfOneIsARemoval)
{
    // Seed 1207 with capacity 4 and size 2: two infections bring the size to 4, and the
    // third jump draws the raw value 0 (U2 = 1) for its kind. With everybody infected it
    // is a removal, so the size never passes 4, stays equal to the capacity on the way
    // down, and nobody is left uninfected.
    // A size above the capacity would never die out: the file-size limit ends such a run.
    expect_fixture(run_program("outbreakpath", "4 20 1 2 1207\n", "ulimit -f 64"),
                   "birthdeath/fixtures/outbreakpath/removal-at-capacity");
}

TEST(Outbreakpath, StartingAtCapacityEveryJumpIsARemoval)
{
    // Seed 34205 draws 13433 and then the raw value 0: the first kind-of-jump variate is 1.
    RunResult run = run_program("outbreakpath", "3 2 1 3 34205", "ulimit -f 64");
    EXPECT_EQ(run.status, 0) << run.errors;
    std::istringstream path(read_file(run.folder / "samplex.dat"));
    std::string sizes;
    for (std::string line; std::getline(path, line);)
        sizes += line.back();
    EXPECT_EQ(sizes, "3322110");
    std::string report = read_file(run.folder / "datax.dat");
    EXPECT_TRUE(report.ends_with(" Random number seed = 34205\n\n Final uninfected size = 0\n\n")) << report;
}

TEST(Outbreakpath, AVariateEqualToTheDeathProbabilityIsAnInfection)
{
    // With 1 infected of 2 the death probability is 1 / ((1 - 1/2) * 2 + 1) = 0.5. Seed
    // 14116 draws 13367 and then 16384, so U2 = 0.5: an infection at
    // -ln(1 - 13367/32768) / 2 = 0.26206391, after which both are removed in turn and
    // nobody is left uninfected (a removal first would have left 1).
    RunResult run = run_program("outbreakpath", "2 2 1 1 14116");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(read_file(run.folder / "samplex.dat").starts_with("0.000\t          1\n"
                                                                   "0.26206391\t          1\n"
                                                                   "0.26206391\t          2\n"));
    EXPECT_TRUE(read_file(run.folder / "datax.dat").ends_with(" Final uninfected size = 0\n\n"));
}

TEST(Outbreakpath, NobodyInfectedEndsAtOnceWithTheEnteredCapacity)
{
    // Without infected individuals no answer is refused, whatever the rates and capacity.
    const Case cases[] = {
        {"10 2 1 0 1", "10"},
        {"-5 0 0 -3 1", "-5"},
        {"0 inf 0 0 1", "0"},
    };
    for (const Case& c : cases) {
        RunResult run = run_program("outbreakpath", c.answers);
        EXPECT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        std::string report = read_file(run.folder / "datax.dat");
        EXPECT_TRUE(report.ends_with(std::string("\n\n Final uninfected size = ") + c.expected + "\n\n")) << report;
        EXPECT_EQ(read_file(run.folder / "samplex.dat").find('\n'), read_file(run.folder / "samplex.dat").size() - 1)
            << c.answers;
    }
}

TEST(Outbreakpath, ANegativeInfectionRateThatKeepsEveryRatePositiveRuns)
{
    // (1 - 1/10) * -1 + 1 = 0.1 is the smallest rate of one infected individual.
    RunResult run = run_program("outbreakpath", "10 -1 1 1 1");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(read_file(run.folder / "samplex.dat").ends_with("\t          0\n"));
}

TEST(Outbreakpath, RefusesAnswersWithoutPositiveRatesBeforeAnyFile)
{
    const Case cases[] = {
        {"2 2 1 3 1", "K,N0: Carrying capacity 2"},
        {"0 2 1 1 1", "K,N0: Carrying capacity 0"},
        {"10 2 0 1 1", "death_rate: Death rate 0"},
        {"10 2 -1 1 1", "death_rate: Death rate -1"},
        {"10 2 inf 1 1", "death_rate: Death rate inf"},
        {"10 nan 1 1 1", "birth_rate: Birth rate nan"},
        {"10 inf 1 1 1", "birth_rate: Birth rate inf"},
        {"10 -5 1 1 1", "birth_rate: Birth rate -5"},
        {"10 2 1 one", "N0: cannot read Initial size of the process"},
    };
    for (const Case& c : cases)
        expect_refused("outbreakpath", c.answers, c.expected);
}

TEST(Outbreakpath, OfTwoFilesThatFailThePathClosedFirstIsNamed)
{
    // The report stays open for the whole run and is closed last, after the path.
    expect_file_failure("outbreakpath", "10 2 1 1 1", "ln -s /dev/full datax.dat && ln -s /dev/full samplex.dat",
                        "cannot write samplex.dat");
}

TEST(Outbreakpath, RefusesValuesNoPathCanUse)
{
    // One infected individual jumps at mu alone once all left are infected, and with a
    // negative lambda at (1 - 1/K) * lambda + mu; the longest waiting time, 15 ln 2 / R,
    // is finite only from R = 5.7836e-308 on.
    const Case cases[] = {
        {"10 nan 1 0 1", "birth_rate: Birth rate nan"}, // nobody infected, but no answer may be NaN
        {"10 1 nan 0 1", "death_rate: Death rate nan"},
        {"10 1 5e-308 1 1",
         "birth_rate,death_rate: Birth rate 1 and Death rate 5e-308 give jumps a total rate as small as 5e-308: "
                            "waiting times are finite only from a total rate of 5.78364e-308 on"},
        {"10 -1e-307 1e-307 1 1", "as small as 1e-308"},
    };
    for (const Case& c : cases)
        expect_refused("outbreakpath", c.answers, c.expected);
}

} // namespace
