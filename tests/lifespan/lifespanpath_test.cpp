// lifespanpath: the path of deaths before T, the ages and remaining lifetimes of the
// individuals alive at T, and the answers and files it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "random.h"
#include "run_program.h"

namespace {

std::string repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

template <typename Value>
std::string formatted(const char* format, double time, Value value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, time, value);
    return text;
}

// With a = 1 an initial lifetime is the uniform variate itself, so the listing of
// untouched initial individuals follows from the generator alone.
std::string initial_remaining_lifetimes(std::int32_t seed, int size, float T)
{
    random_seed(seed);
    std::string text;
    for (int i = 0; i < size; ++i) {
        double remaining = static_cast<double>(static_cast<float>(uniform_variate())) - static_cast<double>(T);
        char line[32];
        std::snprintf(line, sizeof line, "%f\n", remaining);
        text += line;
    }
    return text;
}

float shortest_initial_lifetime(std::int32_t seed, int size)
{
    random_seed(seed);
    float shortest = 2.0f;
    for (int i = 0; i < size; ++i)
        shortest = std::min(shortest, static_cast<float>(uniform_variate()));
    return shortest;
}

struct Outcome {
    const char* answers;
    std::string path;
    std::string remaining;
    std::string ages;
    // Standard error after the run: the note of a stop at the size limit, or nothing.
    std::string errors = "";
};

void expect_outcome(const Outcome& c)
{
    RunResult run = run_program("lifespanpath", c.answers);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "samplex.dat"), c.path) << c.answers;
    EXPECT_EQ(read_file(run.folder / "liferemainx.dat"), c.remaining) << c.answers;
    EXPECT_EQ(read_file(run.folder / "agex.dat"), c.ages) << c.answers;
    EXPECT_EQ(run.errors, c.errors) << c.answers;
}

// The note of a run that stopped at the size limit with `size` alive before T = 2.
std::string limit_note(int size)
{
    return "lifespanpath: the run stopped at the size limit 30000 with " + std::to_string(size) +
           " individuals before the time 2; the ages and remaining lifetimes are still measured from it, so any "
           "remaining lifetime may be negative\n";
}

TEST(Lifespanpath, SmallRunWithEveryOffspringCount)
{
    // a = 2, p(0..3) = 0.25, T = 1.25, three individuals, seed 6: deaths with 2, 0, 2, 3
    // and 1 offspring before T. Every byte was worked out from the generator, the
    // lifetime law and the table rules by an independent calculation.
    expect_fixture(run_program("lifespanpath", "2 0.25 0.25 0.25 0.25 1.25 3 6\n"),
                   "lifespan/fixtures/lifespanpath/small_run");
}

TEST(Lifespanpath, RunsWithoutADeathListTheInitialIndividualsAtT)
{
    // An exponent of 1e30 makes every lifetime exactly 1.
    const Outcome cases[] = {
        {"1 0.5 0 0.5 0 1 0 1", "0.000\t          0\n", "", ""},
        // A death at exactly T is not carried out.
        {"1e30 0.5 0 0.5 0 1 3 1", "0.000\t          3\n", repeated("0.000000\n", 3), repeated("1.000000\n", 3)},
        {"1e30 0.5 0 0.5 0 0.25 2 1", "0.000\t          2\n", repeated("0.750000\n", 2), repeated("0.250000\n", 2)},
        {"1e30 0.5 0 0.5 0 -1 2 1", "0.000\t          2\n", repeated("2.000000\n", 2), repeated("-1.000000\n", 2)},
    };
    for (const Outcome& c : cases)
        expect_outcome(c);
}

TEST(Lifespanpath, EqualDeathTimesAreCarriedOutOneAfterTheOther)
{
    // Both initial individuals die at 1 and are each replaced by one offspring that dies
    // at 2, after T.
    expect_outcome({"1e30 0 1 0 0 1.5 2 1", "0.000\t          2\n1.000\t          2\n1.000\t          2\n",
                    repeated("0.500000\n", 2), repeated("0.500000\n", 2)});
}

TEST(Lifespanpath, AnEventPastTheSizeLimitIsWrittenButLeavesTheTableAsItWas)
{
    // p(4) = 1: the first death of 30000 individuals would leave 30003.
    const std::int32_t seed = 5;
    const int size = 30000;
    expect_outcome({"1 0 0 0 0 2 30000 5",
                    "0.000\t      30000\n" + formatted("%5.3f\t %10d\n", shortest_initial_lifetime(seed, size), 30003),
                    initial_remaining_lifetimes(seed, size, 2.0f), repeated("2.000000\n", size), limit_note(30003)});
}

TEST(Lifespanpath, AFullTableAtTheStartCarriesOutNoEvent)
{
    const int size = 30001;
    expect_outcome({"1 0 0 0 0 2 30001 5", "0.000\t      30001\n", initial_remaining_lifetimes(5, size, 2.0f),
                    repeated("2.000000\n", size), limit_note(30001)});
    // Below the shortest lifetime, 1/32768, T ends the run first: the table holds the
    // population at T, and nothing is noted.
    expect_outcome({"1 0 0 0 0 0.00001 30001 5", "0.000\t      30001\n",
                    initial_remaining_lifetimes(5, size, 0.00001f), repeated("0.000010\n", size)});
}

TEST(Lifespanpath, RefusesAnswersNoTableRunCanBeMadeOfBeforeAnyFile)
{
    const Case cases[] = {
        {"0 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. 0 is outside its range"},
        {"-2 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. -2 is outside its range"},
        {"0.09 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. 0.09 is outside its range"},
        {"nan 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. nan is outside its range"},
        {"inf 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. inf is outside its range"},
        {"1 0.5 0 0.5 0 1 -1 1", "N0: Initial population size -1 is outside its range: it must be from 0 to 30001"},
        {"1 0.5 0 0.5 0 1 30002 1", "N0: Initial population size 30002 is outside its range"},
        {"1 0.5 0 x 0 1 3 1", "law[2]: cannot read p(2): expected a number, found \"x\""},
        // An exponent or a time that single precision cannot hold reads as infinite.
        {"1e39 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. inf is outside its range: it must be a finite "
                                   "number of at least 0.1, at most 3.40282e+38 in single precision"},
        {"1 0.5 0 0.5 0 1e39 3 1", "T: Time to be observed inf is outside its range: it must be a finite number, at "
                                   "most 3.40282e+38 in single precision"},
        {"1 0.5 0 0.5 0 -inf 3 1", "T: Time to be observed -inf is outside its range"},
        {"1 0.5 0 0.5 0 nan 3 1", "T: Time to be observed nan is outside its range: it must be a number"},
        {"1 0.5 0 0.5 0 nan 0 1", "T: Time to be observed nan"}, // no individual, but no NaN answer
        {"1 nan 0 0.5 0 1 3 1", "law[0]: p(0) nan is outside its range: it must be a finite number"},
        {"1 0.5 inf 0.5 0 1 3 1", "law[1]: p(1) inf is outside its range"},
        {"1 -1e308 0 0 0 1 3 1", "law: The offspring probabilities p(0) to p(4) have the mean inf"},
    };
    for (const Case& c : cases)
        expect_refused("lifespanpath", c.answers, c.expected);
    // Probabilities outside [0, 1] with a finite mean are computed with as they stand.
    EXPECT_EQ(run_program("lifespanpath", "1 -0.5 0 1.5 0 1 3 1").status, 0);
    // The smallest exponent accepted.
    EXPECT_EQ(run_program("lifespanpath", "0.1 0.5 0 0.5 0 1 3 1").status, 0);
}

} // namespace
