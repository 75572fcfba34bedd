// The kit: the generator's reference draws, the variates' edge values, the offspring
// law's moments and sampler, the time-grid fill rule, and a result file's moves, jumps and
// the space it asks for.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

#include "data_file.h"
#include "path_jumps.h"
#include "offspring.h"
#include "random.h"
#include "run_program.h"
#include "run_transaction.h"
#include "timegrid.h"

namespace {

// Seeds whose first raw value is the smallest and the largest the generator yields.
constexpr std::int32_t SEED_FIRST_RAW_0 = 20057;
// One step of the generator, state * 214013 + 2531011 modulo 2^32, takes 30091 to 2147428898,
// whose bits 16 to 30 are all set: the raw value 32767.
constexpr std::int32_t SEED_FIRST_RAW_32767 = 30091;

TEST(Random, ReferenceDrawsForSeedsOneZeroAndMinusOne)
{
    struct Case {
        std::int32_t seed;
        std::int32_t raw[3];
    };
    // The first raw value can be checked by hand: seed 1 gives the state 214013 + 2531011 =
    // 2745024, and 2745024 >> 16 is 41. Seed -1 wraps as an unsigned number to 2531011 - 214013 =
    // 2316998, which gives 35.
    const Case cases[] = {{1, {41, 18467, 6334}}, {0, {38, 7719, 21238}}, {-1, {35, 29739, 3374}}};
    for (const Case& c : cases) {
        random_seed(c.seed);
        for (std::int32_t expected : c.raw)
            EXPECT_EQ(random_draw(), expected) << "seed " << c.seed;
    }
}

TEST(Random, FirstUniformVariatesOfTheReferenceSeeds)
{
    random_seed(1);
    // 1 - 41/32768, with 41 the first raw value of seed 1. The divisor is a power of two, so the
    // decimal here is exact and equality is a fair test.
    EXPECT_EQ(uniform_variate(), 0.998748779296875);
    random_seed(0);
    EXPECT_EQ(uniform_variate(), 0.99884033203125);
}

TEST(Random, RawValueZeroGivesOneZeroWaitAndFullLifetime)
{
    random_seed(SEED_FIRST_RAW_0);
    EXPECT_EQ(uniform_variate(), 1.0);
    // Each variate uses up a draw, so the seed is set again before each one to make it read the
    // same raw value.
    random_seed(SEED_FIRST_RAW_0);
    // The wait comes out as -ln 1, a negative zero, which compares equal to 0.0.
    EXPECT_EQ(waiting_time(2.5), 0.0);
    random_seed(SEED_FIRST_RAW_0);
    EXPECT_EQ(lifetime_variate(0.3f), 1.0f);
}

TEST(Random, LargestRawValueGivesTheSmallestVariateAndLongestWait)
{
    random_seed(SEED_FIRST_RAW_32767);
    EXPECT_EQ(uniform_variate(), 1.0 / 32768.0);
    random_seed(SEED_FIRST_RAW_32767);
    EXPECT_NEAR(waiting_time(4.0), 15.0 * std::log(2.0) / 4.0, 1e-12);
    random_seed(SEED_FIRST_RAW_32767);
    // U is 2^-15 and the power is 1/1.5, so the lifetime is 2^-10, a number that a float holds
    // exactly.
    EXPECT_EQ(lifetime_variate(1.5f), static_cast<float>(std::pow(2.0, -15.0 / 1.5)));
}

TEST(Random, EachVariateAdvancesTheGeneratorOnce)
{
    random_seed(1);
    waiting_time(1.0);
    lifetime_variate(2.0f);
    // Seed 1 yields 41, 18467, 6334. The wait and the lifetime take the first two, so a variate
    // that drew twice or not at all would show up here as a different third value.
    EXPECT_EQ(random_draw(), 6334);
}

TEST(Random, LifetimeWithExponentOneIsTheUniformNarrowed)
{
    for (std::int32_t seed : {1, 0, -1, 123456}) {
        random_seed(seed);
        double u = uniform_variate();
        random_seed(seed);
        // U is a multiple of 1/32768 no greater than 1, so narrowing it to float loses nothing.
        EXPECT_EQ(lifetime_variate(1.0f), static_cast<float>(u)) << seed;
    }
}

TEST(Random, WaitingTimeIsMinusLogOverRate)
{
    random_seed(1);
    double expected = -std::log(1.0 - 41 / 32768.0) / 2.8;
    random_seed(1);
    EXPECT_EQ(waiting_time(2.8), expected);
}

OffspringLaw law_of(double p0, double p1, double p2, double p3)
{
    // p(4) is what the other four leave of 1, subtracted from left to right. It goes negative when
    // they sum past 1: 0.5, 0, 0.5, 0.5 leave -0.5.
    return OffspringLaw{{p0, p1, p2, p3, (((1.0 - p0) - p1) - p2) - p3}};
}

std::string printed(const char* format, double value)
{
    // The text is cut at 31 characters, and the format must hold exactly one conversion for a
    // double.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(OffspringLaw, MeanAndVarianceAsTheReportShowsThem)
{
    OffspringLaw law = law_of(0.25, 0.0, 0.5, 0.25);
    EXPECT_EQ(law.p[4], 0.0);
    EXPECT_EQ(offspring_mean(law), 1.75);
    EXPECT_EQ(printed("%4.3f", offspring_mean(law)), "1.750");
    // The second moment is 4 * 0.5 + 9 * 0.25 = 4.25, less the squared mean 3.0625.
    EXPECT_EQ(offspring_variance(law), 1.1875);
    EXPECT_EQ(printed("%5.2f", offspring_variance(law)), " 1.19");
    // The negative p(4) counts in the mean as it stands: 2 * 0.5 + 3 * 0.5 - 4 * 0.5 = 0.5.
    EXPECT_EQ(offspring_mean(law_of(0.5, 0.0, 0.5, 0.5)), 0.5);
    EXPECT_EQ(offspring_mean(law_of(0.2, 0.3, 0.3, 0.2)), 1.5);
    EXPECT_EQ(printed("%4.3f", offspring_mean(law_of(0, 0, 0, 0))), "4.000");
}

TEST(OffspringLaw, SamplerSearchesTheCumulativeSumsStrictly)
{
    struct Case {
        OffspringLaw law;
        double x;
        std::int32_t count;
    };
    const OffspringLaw quarter = law_of(0.25, 0.0, 0.5, 0.25);
    const OffspringLaw heavy = law_of(0.5, 0.0, 0.5, 0.5); // sums past 1: p(4) = -0.5
    const OffspringLaw entered = law_of(0.2, 0.3, 0.3, 0.2);
    const OffspringLaw none = law_of(0.0, 0.0, 0.0, 0.0);
    // The count is the first k whose cumulative sum is strictly greater than x, or 4 if no earlier
    // sum is. For `quarter` the sums run 0.25, 0.25, 0.75, 1.0: x = 0.25 passes over 0 and the
    // empty 1 and gives 2, while x = 1.0 exceeds none of them and gives 4. For `heavy` the sum
    // reaches 1.5 at 3, so x = 1.0 already stops there.
    const Case cases[] = {
        {quarter, 0.1, 0},  {quarter, 0.25, 2}, {quarter, 0.74, 2},      {quarter, 0.75, 3},
        {quarter, 1.0, 4},  {heavy, 0.4999, 0}, {heavy, 0.5, 2},         {heavy, 0.9999, 2},
        {heavy, 1.0, 3},    {entered, 0.2, 1},  {entered, 0.4999, 1},    {entered, 1.0, 4},
        {none, 1.0 / 32768, 4}, {none, 1.0, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sample_offspring(c.law, c.x), c.count) << "p(0)=" << c.law.p[0] << " x=" << c.x;
}

TEST(OffspringLaw, SamplerStaysWithinZeroToFourForOddLaws)
{
    // The cumulative sums of these laws leave the range 0 to 1 or fall as k grows; the first runs
    // about -0.5, 1.5, 0.5, 0.8. Callers still need a count that fits the four child places.
    const OffspringLaw laws[] = {law_of(-0.5, 2.0, -1.0, 0.3), law_of(1.5, -2.0, 0.0, 0.0),
                                 law_of(0.0, 0.0, -3.0, 0.0)};
    for (const OffspringLaw& law : laws)
        for (std::int32_t r = 0; r < 32768; r += 97) {
            std::int32_t k = sample_offspring(law, 1.0 - r / 32768.0);
            EXPECT_TRUE(k >= 0 && k <= 4) << k;
        }
}

class TimeGridFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an observation time of 10 the unit is 0.001, so cell k stands for the time k/1000
        // in the tests below.
        time_grid_reset(grid, 10.0);
        time_grid_start_sample(grid);
    }
    // The sum of cell k as the averages will see it.
    std::uint64_t cell(std::int32_t k) const
    {
        GridSums sums;
        // The grid keeps differences, not sums, so a single cell is read by summing up the whole
        // grid. This leaves the grid as it was, and tests can read cells between two events.
        time_grid_sums(grid, sums);
        return sums[k];
    }
    TimeGrid grid;
};

TEST_F(TimeGridFill, UnitIsATenThousandthOfTheObservationTime)
{
    EXPECT_EQ(grid.unit, 10.0 / 10000.0);
    EXPECT_EQ(grid_time(grid, 10000), 10000 * (10.0 / 10000.0));
}

TEST_F(TimeGridFill, AnEventFillsTheCellsStrictlyBeforeIt)
{
    time_grid_advance(grid, 0.0025, 5);
    EXPECT_EQ(cell(1), 5u);
    EXPECT_EQ(cell(2), 5u);
    EXPECT_EQ(cell(3), 0u);
    EXPECT_EQ(grid.next_cell, 3);
}

TEST_F(TimeGridFill, AnEventExactlyAtAGridTimeLeavesThatCellToTheNextEvent)
{
    // The time is the same product that the grid compares with, so the two are equal to the last
    // bit. The strict comparison then leaves cell 2 open, and the event at 0.0031 fills cells 2
    // and 3 with its own size.
    time_grid_advance(grid, 2 * grid.unit, 5);
    EXPECT_EQ(cell(1), 5u);
    EXPECT_EQ(cell(2), 0u);
    time_grid_advance(grid, 0.0031, 6);
    EXPECT_EQ(cell(2), 6u);
    EXPECT_EQ(cell(3), 6u);
    EXPECT_EQ(cell(4), 0u);
}

TEST_F(TimeGridFill, ASampleThatDiesOutFillsOnlyTheCellsBeforeItsEnd)
{
    time_grid_advance(grid, 0.0045, 1);
    for (std::int32_t k = 1; k <= 4; ++k)
        EXPECT_EQ(cell(k), 1u) << k;
    EXPECT_EQ(cell(5), 0u);
}

TEST_F(TimeGridFill, AnEventPastTheObservationTimeFillsEveryRemainingCellOnce)
{
    time_grid_advance(grid, 0.0015, 3);
    time_grid_advance(grid, 11.0, 7);
    // The event at 11.0 has moved next_cell to 10001, so this one finds no cell left and its 9
    // appears nowhere.
    time_grid_advance(grid, 12.0, 9);
    EXPECT_EQ(cell(1), 3u);
    EXPECT_EQ(cell(2), 7u);
    EXPECT_EQ(cell(10000), 7u);
    EXPECT_EQ(grid.next_cell, 10001);
}

TEST_F(TimeGridFill, SumsDoNotWrapAtThirtyTwoBits)
{
    for (std::int32_t s = 0; s < 3; ++s) {
        // Starting a sample goes back to the first cell but keeps what earlier samples added,
        // which is how the three sizes pile up in cell 1.
        time_grid_start_sample(grid);
        time_grid_advance(grid, 20.0, 2000000000);
    }
    // Three times 2000000000 is beyond 2^32 = 4294967296; a 32-bit sum would show 1705032704.
    EXPECT_EQ(cell(1), 6000000000u);
}

// A run's files go to the current folder, which the run locks while it writes: each
// test that writes one works in a fresh folder of its own, so that tests run side by
// side never find the folder in use.
struct InScratchFolder {
    // The member is initialised before the constructor body runs, so it holds the folder from
    // before the change. The destructor goes back to it even when a failed ASSERT leaves the test
    // early.
    std::filesystem::path previous = std::filesystem::current_path();
    InScratchFolder() { std::filesystem::current_path(scratch_folder()); }
    ~InScratchFolder() { std::filesystem::current_path(previous); }
};

TEST(TimeGridAverage, WritesTheInitialSizeThenEachCellOverTheSamples)
{
    TimeGrid grid;
    time_grid_reset(grid, 10.0);
    for (std::int32_t s = 0; s < 4; ++s) {
        time_grid_start_sample(grid);
        // All four samples fill cells 1 and 2, giving 28/4 = 7, but only two reach cell 10000,
        // giving 14/4 = 3.5. The divisor is the number of samples, not of survivors.
        time_grid_advance(grid, s < 2 ? 0.0025 : 10.5, 7); // two die out after cell 2
    }
    InScratchFolder folder;
    std::string name = "grid-average.dat";
    time_grid_write_average(grid, name.c_str(), 9, 4);
    end_run(); // the file takes its name when the run ends
    std::FILE* file = std::fopen(name.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    std::string lines[4];
    std::int32_t count = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (count < 3 || count == 10000)
            lines[count == 10000 ? 3 : count] = line;
        ++count;
    }
    std::fclose(file);
    EXPECT_EQ(count, 10001);
    EXPECT_EQ(lines[0], "0.0\t 9\n");
    EXPECT_EQ(lines[1], "0.001\t 7.000000\n");
    EXPECT_EQ(lines[2], "0.002\t 7.000000\n");
    EXPECT_EQ(lines[3], "10.000\t 3.500000\n");
}

TEST(DataFile, AMoveTakesTheBufferedBytesAlongAndACopyCannotBeMade)
{
    // A copy would hold the same buffered bytes and write them twice.
    static_assert(!std::is_copy_constructible_v<DataFile> && !std::is_copy_assignable_v<DataFile>);
    InScratchFolder folder;
    std::string name = "moved.dat";
    DataFile first = open_file(name.c_str());
    write_to(first, "%d\n", 1);
    DataFile second(std::move(first));
    // The descriptor now belongs to `second` alone, and the "1" still waiting in the buffer went
    // with it, so it comes out ahead of the "2".
    EXPECT_EQ(first.descriptor, -1);
    EXPECT_EQ(first.used, 0u);
    write_to(second, "%d\n", 2);
    close_file(second);
    end_run();
    EXPECT_EQ(read_file(name), "1\n2\n");
}

TEST(DataFile, TheSpaceAskedForAheadIsGivenBackWhenTheFileCloses)
{
    // A path file longer than the space asked for at a time: while it is written the file
    // holds space past its end (where the file system grants it), and once closed only
    // what its bytes take, its bytes those written.
    InScratchFolder folder;
    std::string name = "long.dat";
    DataFile path = open_file(name.c_str());
    path_first_line(path, 1);
    std::string expected = "0.000\t          1\n";
    char line[64];
    double t = 0.0;
    std::int32_t n = 1;
    // Going 1 MiB beyond the first stretch of space forces at least a second request, which the
    // check of space_end against two stretches relies on.
    while (expected.size() < static_cast<std::size_t>(SPACE_AHEAD_BYTES) + (1u << 20)) {
        // A step of 1/1024 adds up without rounding.
        t += 1.0 / 1024;
        path_jump_lines(path, "%5.3f\t %10d\n", t, n, n + 1);
        // A jump is two lines at the same time, the size before and the size after, which draws a
        // vertical step in the path.
        for (std::int32_t size : {n, n + 1}) {
            int length = std::snprintf(line, sizeof line, "%5.3f\t %10d\n", t, size);
            expected.append(line, static_cast<std::size_t>(length));
        }
        n = n + 1;
    }
    // st_blocks counts units of 512 bytes, whatever the block size of the file system.
    auto taken = [](const struct stat& status) { return static_cast<std::int64_t>(status.st_blocks) * 512; };
    struct stat open_status;
    ASSERT_EQ(fstat(path.descriptor, &open_status), 0);
    // Where no space was granted space_end is not positive, and only the checks on the closed file
    // apply.
    if (path.space_end > 0) {
        EXPECT_GE(path.space_end, 2 * SPACE_AHEAD_BYTES);
        EXPECT_GT(taken(open_status), static_cast<std::int64_t>(open_status.st_size) + (std::int64_t{1} << 20));
    }
    close_file(path);
    end_run();
    struct stat closed_status;
    ASSERT_EQ(stat(name.c_str(), &closed_status), 0);
    EXPECT_EQ(static_cast<std::size_t>(closed_status.st_size), expected.size());
    // Whole blocks of the file system, and no more than a block of them past the end.
    EXPECT_LE(taken(closed_status), static_cast<std::int64_t>(closed_status.st_size) + 65536);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both strings, each longer than a
    // megabyte.
    EXPECT_TRUE(read_file(name) == expected);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
TEST(DataFile, JumpsOfAnyLineFormatAreTheTwoLinesPrintfWrites)
{
    // The programs' path formats and formats of other shapes, which go a line at a time.
    const char* integer_formats[] = {"%5.3f\t %10d\n", "%10.8f\t %10d\n", "t=%5.3f %% n=%d\n", "%g\t %d\n",
                                     "%05.3f\t %d\n"};
    // The last format has no newline, so a jump must come out as the format applied twice:
    // "0.125000|1.50     |0.125000|-2.25    |".
    const char* real_formats[] = {"%f\t %f\n", "%e\t %f\n", "%f|%-9.2f|"};
    InScratchFolder folder;
    std::string name = "jumps.dat";
    DataFile path = open_file(name.c_str());
    std::string expected;
    // `size` keeps its own type, so an int meets %d and a double meets %f; a mismatch would be
    // undefined in snprintf. The text must stay under 128 characters, since the returned length is
    // used uncut.
    auto printed = [](const char* format, double time, auto size) {
        char line[128];
        int length = std::snprintf(line, sizeof line, format, time, size);
        return std::string(line, static_cast<std::size_t>(length));
    };
    for (const char* format : integer_formats) {
        path_jump_lines(path, format, 2.5, 7, 8);
        expected += printed(format, 2.5, 7) + printed(format, 2.5, 8);
    }
    for (const char* format : real_formats) {
        path_jump_lines(path, format, 0.125, 1.5, -2.25);
        expected += printed(format, 0.125, 1.5) + printed(format, 0.125, -2.25);
    }
    close_file(path);
    end_run();
    EXPECT_EQ(read_file(name), expected);
}
#pragma GCC diagnostic pop

} // namespace
