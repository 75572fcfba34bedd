// markovscaled: the Markov branching path divided by its predicted growth, the guard on
// a growth that cannot normalise, and the answers and files it refuses.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

std::string time_of(const std::string& line)
{
    return line.substr(0, line.find('\t'));
}

std::string value_of(const std::string& line)
{
    return line.substr(line.find('\t') + 2);
}

TEST(Markovscaled, ReferenceRun)
{
    // The answers of markovpath's reference run draw its path: jumps at 0.001, 0.109,
    // 0.988 and 1.204 through the sizes 1, 2, 1, 2, 1. Each size is divided by
    // exp(0.75 t) for the mean 1.75 (values cross-checked with an independent
    // computation); the variance 1.1875 shows as 1.188.
    expect_fixture(run_program("markovscaled", "1 0.25 0.5 0.25 1 1 1\n"), "markov/fixtures/markovscaled/reference");
}

TEST(Markovscaled, NoJumpLeavesTheFirstLineOnly)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 1 0 1", "0.000\t          0\n"},
        {"1 0.25 0.5 0.25 0 3 1", "0.000\t          3\n"},
        {"0 0.25 0.5 0.25 -1 3 1", "0.000\t          3\n"}, // a rate that is never used
    };
    for (const Case& c : cases)
        expect_written("markovscaled", c.answers, "samplex.dat", c.expected);
}

TEST(Markovscaled, AnExtinctionWritesBothLinesAndEndsThePath)
{
    RunResult run = run_program("markovscaled", "1 1 0 0 100 1 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines = lines_of(read_file(run.folder / "samplex.dat"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(time_of(lines[1]), time_of(lines[2]));
    EXPECT_EQ(value_of(lines[2]), "0.000000");
}

TEST(Markovscaled, OnlyAMeanOfExactlyOneUsesTheLinearGrowth)
{
    // Seed 20057 draws the raw value 0 first: the first death comes at time 0. The linear
    // growth is 0 there and cannot normalise, so the path ends; a mean that only rounds to
    // 1.000 uses exp((m - 1) lambda t), which is 1 at time 0.
    RunResult critical = run_program("markovscaled", "1 0.5 0.5 0 5 2 20057");
    ASSERT_EQ(critical.status, 0) << critical.errors;
    EXPECT_EQ(read_file(critical.folder / "samplex.dat"), "0.000\t          2\n");

    RunResult near = run_program("markovscaled", "1 0.5 0.4999 0 5 2 20057");
    ASSERT_EQ(near.status, 0) << near.errors;
    EXPECT_NE(read_file(near.folder / "datax.dat").find(" Mean offspring number= 1.000\n"), std::string::npos);
    std::vector<std::string> lines = lines_of(read_file(near.folder / "samplex.dat"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "0.000000\t 1.000000");
}

TEST(Markovscaled, AGrowthThatUnderflowsEndsThePathBeforeT)
{
    // p(2) = 1000 makes every death leave 2 offspring, so the path never dies out, while
    // the mean 4 - 2000 drives exp((m - 1) t) to 0 soon after t = 0.37: the path must end
    // there, well before T = 10, after a whole number of jumps.
    RunResult run = run_program("markovscaled", "1 0 1000 0 10 1 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines = lines_of(read_file(run.folder / "samplex.dat"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.size() % 2, 1u);
    EXPECT_LT(std::stod(lines.back()), 0.38);
    EXPECT_NE(value_of(lines.back()), "0.000000");
}

TEST(Markovscaled, ANormalisedSizeBeyondTheLargestDoubleStopsTheRun)
{
    // p(0) = 100000 gives the mean -399996.5: the growth at the first death is tiny but
    // not 0, and the size divided by it passes the largest double. The run stops, as a
    // size beyond 32 bits does, and leaves the folder as it was.
    RunResult run = run_program("markovscaled", "0.622912 1e5 0.2 0.085 0.237987 3 42");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("markovscaled: -: the normalised size passed 1.79769e+308"), std::string::npos)
        << run.errors;
    EXPECT_EQ(files_left(run), "");
}

TEST(Markovscaled, AGrowthThatOverflowsWritesZerosUntilT)
{
    // p(2) = -1000 makes every death leave 4 offspring and the mean 2004: beyond about
    // t = 0.355 the growth is infinite, the values 0, and the path goes on to T = 1.
    RunResult run = run_program("markovscaled", "1 0 -1000 0 1 1 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines = lines_of(read_file(run.folder / "samplex.dat"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_GE(std::stod(lines.back()), 1.0);
    int late = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (std::stod(lines[i]) <= 0.36)
            continue;
        ++late;
        EXPECT_EQ(value_of(lines[i]), "0.000000") << lines[i];
    }
    EXPECT_GT(late, 0) << "the path must run past the overflow";
}

TEST(Markovscaled, RefusesAnswersForWhichNoDeathCanBeCarriedOut)
{
    const Case cases[] = {
        {"0 0.25 0.5 0.25 1 1 1", "rate: Rate of an exponential life time 0 is outside its range"},
        {"-inf 0.25 0.5 0.25 1 1 1", "rate: Rate of an exponential life time -inf is outside its range"},
        {"1 0.25 0.5 0.25 1 -1 1", "N0: Initial population size -1 is negative"},
    };
    for (const Case& c : cases)
        expect_refused("markovscaled", c.answers, c.expected);
}

TEST(Markovscaled, UnreadableAnswersStopTheDialogue)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 1 one", "N0: cannot read Initial population size: expected an integer, found \"one\""},
        {"1 0.25 0.5", "law[2]: cannot read p(3): expected a number, found the end of input"},
    };
    for (const Case& c : cases)
        expect_unreadable("markovscaled", c.answers, c.expected);
}

TEST(Markovscaled, RefusesValuesNoPathCanUse)
{
    const Case cases[] = {
        {"1 0.25 0.5 0.25 nan 1 1", "T: Time to be observed nan is outside its range"},
        // The report shows the variance: 4 * 1e200 is finite, its square is not.
        {"1 0.5 1e200 0 1 1 1", "law: The offspring probabilities p(0) to p(4) have the variance -inf"},
        {"1 0.25 0.5 inf 1 1 1", "law[2]: p(3) inf is outside its range"},
    };
    for (const Case& c : cases)
        expect_refused("markovscaled", c.answers, c.expected);
    // An infinite time is accepted: the first death, without offspring, ends the path.
    RunResult run = run_program("markovscaled", "1 1 0 0 inf 1 1");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(lines_of(read_file(run.folder / "samplex.dat")).size(), 3u);
}

} // namespace
