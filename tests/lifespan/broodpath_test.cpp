// broodpath: childbirths and deaths in time order, the ages and remaining lifetimes of
// the individuals in the final table, and the answers and files it refuses.

#include <gtest/gtest.h>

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

std::string value_line(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%f\n", value);
    return text;
}

TEST(Broodpath, SmallRunWithBothChildbirthRules)
{
    // a = 1.5, p(0..3) = 0.25, T = 0.9, three individuals, seed 122. The third initial
    // childbirth falls below 0.15 and is dropped; there is a childbirth without children
    // at 0.297, a child's own childbirth at 0.760, children whose offset exceeds their
    // lifetime, and a last childbirth after T whose three children are listed with a
    // negative age behind their parent in entry 1. Every byte was worked out from the
    // generator, the lifetime law, both childbirth rules and the table rules by an
    // independent calculation.
    expect_fixture(run_program("broodpath", "1.5 0.25 0.25 0.25 0.25 0.9 3 122\n"),
                   "lifespan/fixtures/broodpath/small_run");
}

TEST(Broodpath, ADeathAtTheTimeOfAChildbirthComesFirst)
{
    // With a = 1 and seed 59009981 the first individual lives 6802/32768 = 0.20758056640625
    // and has no childbirth (below 0.15), and the second, living 0.350250244140625, gives
    // birth at exactly that time. The death is carried out first, then the childbirth of
    // one child (p(1) = 1) at the same time; the child lives 0.717987060546875.
    RunResult run = run_program("broodpath", "1 0 1 0 0 0.3 2 59009981");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "samplex.dat"), "0.000\t          2\n"
                                                     "0.20758057\t          1\n"
                                                     "0.20758057\t          2\n"
                                                     "0.35025024\t          1\n");
    const double T = static_cast<double>(0.3f);
    EXPECT_EQ(read_file(run.folder / "liferemainx.dat"), value_line(0.925567626953125 - T));
    EXPECT_EQ(read_file(run.folder / "agex.dat"), value_line(T - 0.20758056640625));
}

TEST(Broodpath, AnInitialChildbirthIsFormedInTheOrderWrittenAndDroppedBelow015)
{
    // With a = 1 the only individual lives U1 and gives birth at ((U2 + U2 + 1) * 0.2) * U1,
    // rounded to single precision at the end, unless that is below 0.15; its childbirth
    // has no children (p(0) = 1). The raw values of each seed are given.
    const Case cases[] = {
        // 3353, 5608: lifetime 0.897674560546875, childbirth 0.47715262; grouping 0.2
        // with the lifetime, or working in single precision, gives 0.47715259.
        {"1 1 0 0 0 1 1 1015", "0.000\t          1\n0.47715262\t          1\n0.89767456\t          0\n"},
        // 12947, 28842: lifetime 0.604888916015625, childbirth 0.14996697, dropped.
        {"1 1 0 0 0 1 1 3953", "0.000\t          1\n0.60488892\t          0\n"},
        // 13156, 28612: lifetime 0.5985107421875, childbirth 0.15006605, kept.
        {"1 1 0 0 0 1 1 4017", "0.000\t          1\n0.15006605\t          1\n0.59851074\t          0\n"},
    };
    for (const Case& c : cases)
        expect_written("broodpath", c.answers, "samplex.dat", c.expected);
}

TEST(Broodpath, RunsWithoutAnEvent)
{
    // An exponent of 1e30 makes every lifetime exactly 1.
    struct NoEvent {
        const char* answers;
        const char* path;
        std::string remaining;
        std::string ages;
    };
    const NoEvent cases[] = {
        {"1 0.5 0 0.5 0 1 0 1", "0.000\t          0\n", "", ""},
        {"1e30 0.5 0 0.5 0 0 2 1", "0.000\t          2\n", repeated("1.000000\n", 2), repeated("0.000000\n", 2)},
        // The largest observation time whose events all stay below EMPTY_TIME.
        {"1 0.5 0 0.5 0 99997.99 0 1", "0.000\t          0\n", "", ""},
    };
    for (const NoEvent& c : cases) {
        RunResult run = run_program("broodpath", c.answers);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(read_file(run.folder / "samplex.dat"), c.path) << c.answers;
        EXPECT_EQ(read_file(run.folder / "liferemainx.dat"), c.remaining) << c.answers;
        EXPECT_EQ(read_file(run.folder / "agex.dat"), c.ages) << c.answers;
    }
}

// With lifetimes of exactly 1 (a = 1e30) every initial individual gives birth at
// (U + U + 1) * 0.2 of its life, and the first childbirth comes before any death.
struct FirstChildbirth {
    int parent;
    float time;
};

FirstChildbirth first_childbirth(std::int32_t seed, int size)
{
    random_seed(seed);
    FirstChildbirth first{-1, 2.0f};
    for (int i = 0; i < size; ++i) {
        uniform_variate(); // the lifetime, 1 whatever the variate
        double U = uniform_variate();
        float childbirth = static_cast<float>((U + U + 1.0) * 0.2);
        if (childbirth < first.time)
            first = FirstChildbirth{i, childbirth};
    }
    return first;
}

TEST(Broodpath, ChildbirthsAtTheSizeLimit)
{
    const std::int32_t seed = 3;
    const int size = 30000;
    FirstChildbirth first = first_childbirth(seed, size);
    char path_line[64];
    const std::string initial_remaining = value_line(1.0 - static_cast<double>(0.1f));
    const std::string initial_age = value_line(static_cast<double>(0.1f));

    // One child fills the table to 30001 and ends the run; the child stands right
    // behind its parent.
    RunResult one = run_program("broodpath", "1e30 0 1 0 0 0.1 30000 3");
    EXPECT_EQ(one.status, 0) << one.errors;
    // The childbirth comes after T = 0.1, which ends the run as well: nothing is noted.
    EXPECT_EQ(one.errors, "");
    std::snprintf(path_line, sizeof path_line, "%10.8f\t %10d\n", static_cast<double>(first.time), 30001);
    EXPECT_EQ(read_file(one.folder / "samplex.dat"), "0.000\t      30000\n" + std::string(path_line));
    const double child_death = static_cast<double>(first.time + 1.0f);
    const int behind = size - first.parent - 1;
    EXPECT_EQ(read_file(one.folder / "liferemainx.dat"),
              repeated(initial_remaining, first.parent + 1) + value_line(child_death - static_cast<double>(0.1f)) +
                  repeated(initial_remaining, behind));
    EXPECT_EQ(read_file(one.folder / "agex.dat"),
              repeated(initial_age, first.parent + 1) +
                  value_line(static_cast<double>(0.1f) - static_cast<double>(first.time)) +
                  repeated(initial_age, behind));

    // Four children would leave 30004: the path shows that size, the table keeps the
    // 30000 initial individuals, and the run ends.
    RunResult four = run_program("broodpath", "1e30 0 0 0 0 0.1 30000 3");
    EXPECT_EQ(four.status, 0) << four.errors;
    std::snprintf(path_line, sizeof path_line, "%10.8f\t %10d\n", static_cast<double>(first.time), 30004);
    EXPECT_EQ(read_file(four.folder / "samplex.dat"), "0.000\t      30000\n" + std::string(path_line));
    EXPECT_EQ(read_file(four.folder / "liferemainx.dat"), repeated(initial_remaining, size));
    EXPECT_EQ(read_file(four.folder / "agex.dat"), repeated(initial_age, size));
    EXPECT_EQ(four.errors, "");
}

TEST(Broodpath, AStopAtTheSizeLimitBeforeTIsNoted)
{
    // The same childbirths with T = 1, and a full table at the start, stop the run at the
    // limit with time left; at T = 0 a full table stops at T first.
    const Case cases[] = {
        {"1e30 0 0 0 0 1 30000 3", "30004"},
        {"1e30 0 1 0 0 1 30000 3", "30001"},
        {"1 0 0 0 0 1 30001 3", "30001"},
    };
    for (const Case& c : cases) {
        RunResult run = run_program("broodpath", c.answers);
        EXPECT_EQ(run.status, 0) << c.answers;
        EXPECT_EQ(run.errors, std::string("broodpath: the run stopped at the size limit 30000 with ") + c.expected +
                                  " individuals before the time 1; the ages and remaining lifetimes are still "
                                  "measured from it, so any remaining lifetime may be negative\n")
            << c.answers;
    }
    RunResult at_T = run_program("broodpath", "1 0 0 0 0 0 30001 3");
    EXPECT_EQ(at_T.status, 0);
    EXPECT_EQ(at_T.errors, "");
}

TEST(Broodpath, RefusalsAndFileFailures)
{
    const Case cases[] = {
        {"1 0.5 0 0.5 0 99998 3 1", "T: Time to be observed 99998 is outside its range: it must be below 99998"},
        {"1 0.5 0 0.5 0 1e6 3 1", "T: Time to be observed 1e+06 is outside its range"},
        {"1 0.5 0 0.5 0 inf 3 1", "T: Time to be observed inf is outside its range"},
        // Ages T - 0 and remaining lifetimes d - T would be infinite.
        {"1 0.5 0 0.5 0 -inf 3 1", "T: Time to be observed -inf is outside its range: it must be a finite number"},
        {"1 0.5 0 0.5 0 nan 3 1", "T: Time to be observed nan is outside its range: it must be a number"},
        {"1 0.5 0 nan 0 1 3 1", "law[2]: p(2) nan is outside its range"},
        {"1 0.5 0 0.5 -inf 1 3 1", "law[3]: p(3) -inf is outside its range"},
        {"-1 0.5 0 0.5 0 1 3 1", "a: Exponent a of life time dist. -1 is outside its range"},
        {"1 0.5 0 0.5 0 1 30002 1", "N0: Initial population size 30002 is outside its range"},
        {"1 0.5 0 0.5 0 1 3", "seed: cannot read Random number seed: expected an integer, found the end of input"},
    };
    for (const Case& c : cases)
        expect_refused("broodpath", c.answers, c.expected);
    const FileCase files[] = {
        {"ln -s /dev/full samplex.dat", "cannot write samplex.dat: No space left on device"},
        {"mkdir liferemainx.dat", "cannot create liferemainx.dat"},
    };
    for (const FileCase& c : files)
        expect_file_failure("broodpath", "1.5 0.25 0.25 0.25 0.25 0.9 3 122", c.setup, c.expected);
}

} // namespace
