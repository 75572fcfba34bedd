// The formatter against std::snprintf, its reference: every format the programs write,
// over values chosen where fixed-point printing goes wrong (exact binary ties, the two
// sides of every rounding boundary, negative zero, grid times, huge, tiny and subnormal
// values, inf and nan, the ends of the int range), the formats it hands on whole, and
// buffers too short for the text. Bytes, terminating zero, untouched bytes after it and
// the return value must all be the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "format.h"

namespace {

// format_text on the arguments that follow the format.
int format_to(char* out, std::size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
int format_to(char* out, std::size_t capacity, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int length = format_text(out, capacity, format, args);
    va_end(args);
    return length;
}

constexpr std::size_t BUFFER = 2048;
constexpr char SENTINEL = '\x7f';
constexpr int SHOWN_FAILURES = 10;
constexpr std::uint64_t SEED = 20261222;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double QNAN = std::numeric_limits<double>::quiet_NaN();

// Mismatches found in one test; the first few are shown with their format and values.
struct Failures {
    int count = 0;
};

std::string shown(const char* text, int length)
{
    std::string s;
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else if (c == '\0')
            s += "\\0";
        else if (c == SENTINEL)
            s += "~";
        else
            s += c;
    }
    return s;
}

// Whether our output is theirs: the same return value and the same bytes in the whole
// buffer, except that a line writer may use the bytes after the terminating zero, up to
// the capacity, as scratch.
bool same_output(const char* ours, int our_length, const char* theirs, int their_length, std::size_t capacity,
                 bool scratch)
{
    if (our_length != their_length)
        return false;
    if (!scratch || capacity == 0)
        return std::memcmp(ours, theirs, BUFFER) == 0;
    std::size_t stored = std::min<std::size_t>(static_cast<std::size_t>(their_length), capacity - 1) + 1;
    return std::memcmp(ours, theirs, stored) == 0 &&
           std::memcmp(ours + capacity, theirs + capacity, BUFFER - capacity) == 0;
}

// Runs format_text, write_line (where the format splits) and std::vsnprintf on the same
// format and arguments into buffers of the given capacity (inside larger ones filled with
// a sentinel) and reports a mismatch, naming the format and the arguments as `arguments`
// describes them.
void compare_with(Failures& failures, const std::string& arguments, std::size_t capacity, const char* format,
                  ...)
{
    char theirs[BUFFER];
    std::memset(theirs, SENTINEL, BUFFER);
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    int their_length = std::vsnprintf(theirs, capacity, format, again);
    va_end(again);
    LineFormat line;
    bool split = read_line_format(format, line);
    for (const char* writer : {"format_text", "write_line"}) {
        bool by_line = writer[0] == 'w';
        if (by_line && !split)
            continue;
        char ours[BUFFER];
        std::memset(ours, SENTINEL, BUFFER);
        va_copy(again, args);
        int our_length = by_line ? write_line(ours, capacity, line, again) : format_text(ours, capacity, format, again);
        va_end(again);
        if (same_output(ours, our_length, theirs, their_length, capacity, by_line))
            continue;
        if (++failures.count <= SHOWN_FAILURES) {
            int shown_length = static_cast<int>(std::min<std::size_t>(BUFFER, capacity + 2));
            ADD_FAILURE() << "format \"" << shown(format, static_cast<int>(std::strlen(format))) << "\" on "
                          << arguments << ", capacity " << capacity << ":\n  " << writer << " returned "
                          << our_length << ", wrote \"" << shown(ours, shown_length) << "\"\n  vsnprintf returned "
                          << their_length << ", wrote \"" << shown(theirs, shown_length) << "\"";
        }
    }
    va_end(args);
}

std::string real_name(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", x, x);
    return text;
}

std::string pair_name(double x, double y)
{
    return real_name(x) + " and " + real_name(y);
}

std::string line_name(double time, std::int32_t size)
{
    return real_name(time) + " and " + std::to_string(size);
}

// Every precision the programs print reals with, and the formats that use it.
struct PrecisionFormats {
    int precision;
    std::vector<const char*> formats;
};

const std::vector<PrecisionFormats>& real_formats()
{
    static const std::vector<PrecisionFormats> formats = {
        {2, {"%4.2f", "%5.2f", " Time to be simulated =%4.2f\n\n"}},
        {3, {"%5.3f", "%3.3f", "%4.3f", "%5.3f\n", " Birth rate =%3.3f\n\n"}},
        {5, {"%6.5f", " Unit of time = %6.5f\n\n"}},
        {6, {"%f", "%f\n"}},
        {8, {"%10.8f", "%10.8lf"}},
    };
    return formats;
}

double power_of_ten(int exponent)
{
    double p = 1.0;
    for (int i = 0; i < exponent; ++i)
        p *= 10.0;
    return p;
}

void push_with_neighbours(std::vector<double>& values, double x, int steps)
{
    values.push_back(x);
    double below = x;
    double above = x;
    for (int i = 0; i < steps; ++i) {
        below = std::nextafter(below, -INF);
        above = std::nextafter(above, INF);
        values.push_back(below);
        values.push_back(above);
    }
}

// Values where any fixed-point printer shows its faults, whatever the precision.
std::vector<double> special_values()
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  INF,
                                  -INF,
                                  QNAN,
                                  -QNAN,
                                  1.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.125,
                                  0.0625,
                                  0.03125,
                                  9.9995,
                                  99.5,
                                  999.9999999,
                                  1e15,
                                  1e16,
                                  1e17,
                                  1e19,
                                  1e20,
                                  1e22,
                                  1e23,
                                  1e100,
                                  1e300,
                                  DBL_MAX,
                                  1e-5,
                                  1e-9,
                                  1e-20,
                                  1e-300,
                                  DBL_MIN,
                                  std::numeric_limits<double>::denorm_min(),
                                  DBL_MIN / 3.0,
                                  0.1,
                                  0.3,
                                  2.0 / 3.0};
    // Around the limits of exact 64-bit scaling: 2^63, 2^64, 2^-66 and powers of two between.
    for (int e = -80; e <= 70; ++e)
        push_with_neighbours(values, std::ldexp(1.0, e), 2);
    for (int p : {0, 2, 3, 5, 6, 8, 19})
        push_with_neighbours(values, 18446744073709551616.0 / power_of_ten(p), 3);
    push_with_neighbours(values, DBL_MAX, 2);
    push_with_neighbours(values, DBL_MIN, 2);
    return values;
}

// Grid times formed as the time grid forms them: cell k times the unit T / 10000.
std::vector<double> grid_times()
{
    std::vector<double> values;
    for (double T : {1.0, 2.5, 3.0, 7.0, 10.0, 14.0, 100.0, 0.3})
        for (int k = 0; k <= 10000; ++k)
            values.push_back(static_cast<double>(k) * (T / 10000.0));
    return values;
}

// Exact binary ties at precision p (odd / 2^(p+1) ends in a 5 just after the last digit
// shown) and the doubles nearest to the decimal midpoints (n + 1/2) / 10^p with their
// neighbours on both sides.
std::vector<double> rounding_edges(int p, std::mt19937_64& random)
{
    std::vector<double> values;
    double tie_unit = std::ldexp(1.0, -(p + 1));
    for (std::uint64_t k = 1; k < 4000; k += 2)
        values.push_back(static_cast<double>(k) * tie_unit);
    for (int i = 0; i < 4000; ++i) {
        std::uint64_t odd = (random() >> (11 + i % 40)) | 1;
        values.push_back(static_cast<double>(odd) * tie_unit);
    }
    double scale = power_of_ten(p);
    for (int i = 0; i < 6000; ++i) {
        std::uint64_t n = i < 2000 ? static_cast<std::uint64_t>(i) : random() >> (10 + i % 44);
        push_with_neighbours(values, (static_cast<double>(n) + 0.5) / scale, 2);
    }
    return values;
}

// Times and averages of the kind a run prints, and doubles of every exponent.
std::vector<double> random_values(std::mt19937_64& random, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0: // a time: a sum of waits
            values.push_back(static_cast<double>(random() >> 11) * 0x1p-53 * 50.0);
            break;
        case 1: // an average of sizes over samples
            values.push_back(static_cast<double>(random() % 4000000000u) / static_cast<double>(1 + random() % 100000));
            break;
        case 2: // any magnitude from 2^-40 to 2^70
            values.push_back(std::ldexp(static_cast<double>(random() >> 11) * 0x1p-53, static_cast<int>(random() % 111) - 40));
            break;
        default: { // any bit pattern
            std::uint64_t bits = random();
            double x;
            std::memcpy(&x, &bits, sizeof x);
            values.push_back(x);
        }
        }
    }
    return values;
}

std::vector<std::int32_t> sizes(std::mt19937_64& random, int count)
{
    std::vector<std::int32_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    for (std::int64_t p = 10; p <= 1000000000; p *= 10)
        for (std::int64_t v : {p - 1, p, p + 1, -p + 1, -p, -p - 1})
            values.push_back(static_cast<std::int32_t>(v));
    while (static_cast<int>(values.size()) < count) {
        std::uint64_t r = random();
        std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
        values.push_back(values.size() % 2 == 0 ? v : v >> (r >> 59)); // many small sizes too
    }
    return values;
}

TEST(FormatText, RealsMatchPrintfAtEveryPrecisionInUse)
{
    std::mt19937_64 random(SEED);
    const std::vector<double> common = [&] {
        std::vector<double> v = special_values();
        std::vector<double> grid = grid_times();
        std::vector<double> any = random_values(random, 60000);
        v.insert(v.end(), grid.begin(), grid.end());
        v.insert(v.end(), any.begin(), any.end());
        return v;
    }();
    Failures failures;
    long compared = 0;
    for (const PrecisionFormats& group : real_formats()) {
        std::vector<double> values = common;
        std::vector<double> edges = rounding_edges(group.precision, random);
        values.insert(values.end(), edges.begin(), edges.end());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Both signs of each value, the formats of this precision in turn.
            double x = (i / group.formats.size()) % 2 == 0 ? values[i] : -values[i];
            compare_with(failures, real_name(x), BUFFER, group.formats[i % group.formats.size()], x);
            ++compared;
        }
    }
    EXPECT_EQ(failures.count, 0) << "of " << compared << " values";
}

// The fast path takes any precision up to 40; beyond the ones in use, the highest ones
// reach the limits of its exact 128-bit scaling.
TEST(FormatText, RealsMatchPrintfAtOtherPrecisions)
{
    std::mt19937_64 random(SEED + 4);
    const std::vector<double> special = special_values();
    Failures failures;
    for (int p : {0, 1, 4, 7, 10, 12, 15, 17, 18, 19, 20, 25, 40}) {
        char plain[16];
        char wide[16];
        std::snprintf(plain, sizeof plain, "%%.%df", p);
        std::snprintf(wide, sizeof wide, "%%%d.%df", 3 * p + 5, p); // some of them pad past 32 spaces
        std::vector<double> values = rounding_edges(p, random);
        std::vector<double> any = random_values(random, 8000);
        values.insert(values.end(), special.begin(), special.end());
        values.insert(values.end(), any.begin(), any.end());
        for (std::size_t i = 0; i < values.size(); ++i) {
            double x = (i / 2) % 2 == 0 ? values[i] : -values[i];
            compare_with(failures, real_name(x), BUFFER, i % 2 ? plain : wide, x);
        }
    }
    EXPECT_EQ(failures.count, 0);
}

TEST(FormatText, IntegersMatchPrintfInEveryWidthInUse)
{
    std::mt19937_64 random(SEED + 1);
    const std::vector<std::int32_t> values = sizes(random, 150000);
    const char* formats[] = {"%d", "%d\n", "%d\t", "%7d", "%10d", "%i", "0.0\t %d\n", " Samples = %d\n\n", "%75d"};
    Failures failures;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::int32_t n = values[i];
        compare_with(failures, std::to_string(n), BUFFER, formats[i % std::size(formats)], n);
        std::int32_t m = values[values.size() - 1 - i];
        compare_with(failures, std::to_string(n) + " and " + std::to_string(m), BUFFER, "%8d:%7d", n, m);
    }
    EXPECT_EQ(failures.count, 0);
}

TEST(SampleItem, MatchesPrintfForEveryNumberAndSize)
{
    std::mt19937_64 random(SEED + 5);
    const std::vector<std::int32_t> values = sizes(random, 100000);
    std::int32_t failures = 0;
    for (std::size_t i = 0; i < values.size() && failures < 5; ++i) {
        std::int32_t sample = values[i];
        std::int32_t size = values[values.size() - 1 - i];
        char expected[SAMPLE_ITEM_SIZE + 1];
        int length = std::snprintf(expected, sizeof expected, "%8d:%7d", sample, size);
        char item[SAMPLE_ITEM_SIZE];
        std::size_t written = write_sample_item(item, sample, size);
        if (std::string(item, written) != std::string(expected, static_cast<std::size_t>(length))) {
            ADD_FAILURE() << "sample " << sample << ", size " << size << ": \"" << std::string(item, written)
                          << "\" instead of \"" << expected << "\"";
            ++failures;
        }
    }
}

TEST(FormatText, PathAndAverageLinesMatchPrintf)
{
    std::mt19937_64 random(SEED + 2);
    std::vector<double> times = grid_times();
    std::vector<double> more = random_values(random, 40000);
    std::vector<double> special = special_values();
    times.insert(times.end(), more.begin(), more.end());
    times.insert(times.end(), special.begin(), special.end());
    const std::vector<std::int32_t> counts = sizes(random, 10007);
    Failures failures;
    for (std::size_t i = 0; i < times.size(); ++i) {
        double t = times[i];
        std::int32_t n = counts[i % counts.size()];
        double average = times[times.size() - 1 - i];
        compare_with(failures, line_name(t, n), BUFFER, "%5.3f\t %10d\n", t, n);
        compare_with(failures, line_name(t, n), BUFFER, i % 2 ? "%10.8lf\t %10d\n" : "%10.8f\t %10d\n", t, n);
        compare_with(failures, pair_name(t, average), BUFFER, i % 2 ? "%5.3f\t %f\n" : "%f\t %f\n", t, average);
    }
    // Report lines with literal text on both sides and a percent sign of their own.
    for (std::size_t i = 0; i < 2000; ++i) {
        double p = times[i * 37 % times.size()];
        int k = static_cast<int>(i % 5);
        compare_with(failures, line_name(p, k), BUFFER, "\tp(%d)=%3.3f", k, p);
        compare_with(failures, line_name(p, k), BUFFER, " Mean offspring number below %d= %4.3f\n\n", k, p);
        compare_with(failures, line_name(p, k), BUFFER, "%d%% of %.0f, %.f and %.1f%%", k, p, p, p);
    }
    EXPECT_EQ(failures.count, 0);
}

// Formats the fast path does not write go to vsnprintf whole, even after conversions it
// has already read arguments for.
TEST(FormatText, FormatsItDoesNotWriteGiveVsnprintfBytes)
{
    const double reals[] = {0.0, -0.0, 0.0625, 2.5, 1234.5678, -1e-7, 1e300, INF, -INF, QNAN};
    const int integers[] = {0, 7, -42, INT32_MAX, INT32_MIN};
    const char* real_formats[] = {"%g",    "%e",    "%.3e",   "%a",    "%F",     "%05.1f", "%-8.3f",
                                  "%+f",   "% f",   "%#.0f",  "%.50f", "%5000.1f", "%08.3f", "x%Gy"};
    const char* integer_formats[] = {"%05d", "%-5d", "%+d", "% d", "%x", "%u", "%c", "%.3d", "%hd", "%0d"};
    Failures failures;
    for (double x : reals) {
        for (const char* format : real_formats)
            compare_with(failures, real_name(x), BUFFER, format, x);
        for (int n : integers) {
            compare_with(failures, line_name(x, n), BUFFER, "%5.3f|%s|%d", x, "text", n);
            compare_with(failures, line_name(x, n), BUFFER, "%d %g %10d\n", n, x, n);
            compare_with(failures, line_name(x, n), BUFFER, "%10.8f %*.*f %d", x, n % 9, 3, x, n);
            compare_with(failures, line_name(x, n), BUFFER, "%d %5.3f %c%c", n, x, 'o', 'k');
        }
    }
    for (int n : integers)
        for (const char* format : integer_formats)
            compare_with(failures, std::to_string(n), BUFFER, format, n);
    compare_with(failures, "a title", BUFFER, "%s", " Simple birth process\n\n");
    compare_with(failures, "a title", BUFFER, "%s and %d", "text", 3);
    EXPECT_EQ(failures.count, 0);
}

TEST(LineFormat, SplitsOnlyTheFormatsItWritesItself)
{
    const char* split[] = {"%10.8f\t %10d\n", "%f\n", "%5.3f\t %f\n", "0.0\t %d\n", "no conversion\n", "",
                           "%d%d%d%lf"};
    const char* whole[] = {"%g\n", "100%%\n", "%d %d %d %d %d", "%-5d", "%05.1f", "%.3d", "%s", "%5.3f %*d"};
    LineFormat line;
    for (const char* format : split)
        EXPECT_TRUE(read_line_format(format, line)) << format;
    for (const char* format : whole)
        EXPECT_FALSE(read_line_format(format, line)) << format;
    ASSERT_TRUE(read_line_format("a%5.3fb%10dc", line));
    EXPECT_EQ(line.conversions, 2);
    EXPECT_EQ(std::string(line.literal[1], line.literal_length[1]), "b");
    EXPECT_EQ(line.conversion[1].width, 10);
}

// A buffer too short stores what fits, ends it with a zero, leaves the rest untouched and
// still returns the whole length, whichever path wrote the text.
TEST(FormatText, ShortBuffersHoldThePrefixAndReturnTheWholeLength)
{
    Failures failures;
    for (std::size_t capacity = 0; capacity <= 60; ++capacity) {
        compare_with(failures, line_name(12.0625, -345), capacity, "%5.3f\t %10d\n", 12.0625, -345);
        compare_with(failures, pair_name(-INF, QNAN), capacity, "%f\t %f\n", -INF, QNAN);
        compare_with(failures, pair_name(1e20, 0.5), capacity, "%10.8f\t %f\n", 1e20, 0.5);
        compare_with(failures, "a %s", capacity, "%d %s %5.3f", 17, "hands on", 2.5);
        compare_with(failures, "100%", capacity, "%d%%", 100);
        compare_with(failures, line_name(0.5, 12), capacity, " At %5.3f: %d samples\n\n", 0.5, 12);
    }
    EXPECT_EQ(failures.count, 0);
    EXPECT_EQ(format_to(nullptr, 0, "%5.3f\t %10d\n", 1.0, 1), 18);
    EXPECT_EQ(format_to(nullptr, 0, "%g", 1.0), 1);
}

// The two lines of a jump against std::snprintf on the format written twice, from the
// pieces of a format with the shape of a path line, split once.
// `path`, where given, is the format split once for a whole path, and `memory` what the
// path's last jumps left, as a file keeps them: the jump is then written as a file writes
// it, from the memory where that answers, else by the fixed writer, which fills the
// memory. Without them the fixed writer starts from a memory that holds nothing.
// Returns the writer that answered: 2 the memory alone, 1 the fixed writer, 0 neither.
template <typename Size>
int compare_jump(Failures& failures, std::size_t capacity, const char* format, double time, Size before,
                 Size after, LineFormat* path = nullptr, JumpMemory* memory = nullptr)
{
    char theirs[BUFFER];
    std::memset(theirs, SENTINEL, BUFFER);
    std::string twice = std::string(format) + format;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int their_length = std::snprintf(theirs, capacity, twice.c_str(), time, before, time, after);
#pragma GCC diagnostic pop
    auto expect_same = [&](const char* how, const char* ours, int our_length) {
        if (same_output(ours, our_length, theirs, their_length, capacity, true))
            return;
        if (++failures.count > SHOWN_FAILURES)
            return;
        int shown_length = static_cast<int>(std::min<std::size_t>(BUFFER, capacity + 2));
        ADD_FAILURE() << "jump lines \"" << shown(format, static_cast<int>(std::strlen(format))) << "\" at time "
                      << real_name(time) << ", sizes " << before << " and " << after << ", capacity " << capacity
                      << ":\n  " << how << " returned " << our_length << ", wrote \"" << shown(ours, shown_length)
                      << "\"\n  snprintf returned " << their_length << ", wrote \"" << shown(theirs, shown_length)
                      << "\"";
    };
    LineFormat pieces;
    if (path == nullptr && (!read_line_format(format, pieces) || !is_jump_format(pieces, std::is_floating_point_v<Size>))) {
        ADD_FAILURE() << "\"" << format << "\" has not the shape of a path line";
        return 0;
    }
    const LineFormat& line = path != nullptr ? *path : pieces;
    char ours[BUFFER];
    std::memset(ours, SENTINEL, BUFFER);
    expect_same("write_jump_lines", ours, write_jump_lines(ours, capacity, line, time, before, after));
    JumpMemory fresh;
    forget_jumps(fresh);
    JumpMemory& kept = memory != nullptr ? *memory : fresh;
    if (capacity >= JUMP_MEMORY_ROOM) {
        std::memset(ours, SENTINEL, BUFFER);
        int remembered_length;
        if constexpr (std::is_same_v<Size, std::int32_t>)
            remembered_length = write_remembered_jump(ours, kept, time, before, after);
        else
            remembered_length = write_remembered_real_jump(ours, kept, time, before, after);
        if (remembered_length >= 0) {
            expect_same("the memory's writer", ours, remembered_length);
            return 2;
        }
    }
    // The fixed writer alone, where it answers (write_jump_lines tries it first).
    std::memset(ours, SENTINEL, BUFFER);
    int fixed_length = write_fixed_jump_lines(ours, capacity, line, kept, time, before, after);
    if (fixed_length < 0)
        return 0;
    expect_same("write_fixed_jump_lines", ours, fixed_length);
    return 1;
}

TEST(FormatJumpLines, BothLinesMatchPrintfForIntegerAndRealSizes)
{
    std::mt19937_64 random(SEED + 3);
    std::vector<double> times = grid_times();
    std::vector<double> more = random_values(random, 20000);
    std::vector<double> special = special_values();
    times.insert(times.end(), more.begin(), more.end());
    times.insert(times.end(), special.begin(), special.end());
    const std::vector<std::int32_t> counts = sizes(random, 10009);
    Failures failures;
    for (std::size_t i = 0; i < times.size(); ++i) {
        double t = times[i];
        std::int32_t n = counts[i % counts.size()];
        std::int32_t m = counts[(i + 1) % counts.size()];
        compare_jump(failures, BUFFER, i % 2 ? "%5.3f\t %10d\n" : "%10.8lf\t %10d\n", t, n, n + (n < INT32_MAX));
        compare_jump(failures, BUFFER, "%5.3f\t %10d\n", t, n, m);
        double x = times[times.size() - 1 - i];
        compare_jump(failures, BUFFER, "%f\t %f\n", t, x, x * 1.0625);
    }
    EXPECT_EQ(failures.count, 0);
}

// Short buffers behave as one snprintf call on both lines.
TEST(FormatJumpLines, ShortBuffersMatchPrintf)
{
    Failures failures;
    const char* integer_shapes[] = {"%5.3f\t %10d\n", "t=%5.3f n=%d\n", "%10.8f %d"};
    const char* real_shapes[] = {"%f\t %f\n", "%f|%9.2f|"};
    for (double t : {0.0, 3.0625, -0.0, 1e20, INF, QNAN})
        for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{17},
                                     std::size_t{18}, std::size_t{19}, std::size_t{30}, std::size_t{BUFFER}}) {
            for (const char* format : integer_shapes)
                compare_jump<std::int32_t>(failures, capacity, format, t, INT32_MIN, INT32_MAX);
            for (const char* format : real_shapes)
                compare_jump(failures, capacity, format, t, 0.125, -2.5);
        }
    for (std::size_t capacity = 0; capacity <= 40; ++capacity) {
        compare_jump<std::int32_t>(failures, capacity, "%5.3f\t %10d\n", 7.25, 99, 100);
        compare_jump(failures, capacity, "%f\t %f\n", 7.25, 1.5, QNAN);
    }
    EXPECT_EQ(failures.count, 0);
}

// The path formats in use have writers fixed to their places and literal text, chosen
// when the format is split; a format that differs from them in a width, a place or a
// byte of literal text keeps the general writer. Each fixed writer against snprintf:
// every count below 2^20 and those at and beside every change of digit count up to the
// int limits, times at the rounding edges of its places, and (for real sizes) sizes
// there too.
TEST(FormatJumpLines, FixedWritersMatchPrintfForEveryCountAndRoundingEdge)
{
    struct Case {
        const char* format;
        JumpWriter writer;
    };
    for (const Case& c : {Case{"%5.3f\t %10d\n", JumpWriter::PLACES_3_COUNT},
                          Case{"%10.8lf\t %10d\n", JumpWriter::PLACES_8_COUNT}, Case{"%f\t %f\n", JumpWriter::PLACES_6_REAL},
                          Case{"%5.3f\t %16d\n", JumpWriter::PLACES_3_COUNT}, Case{"%6.3f\t %10d\n", JumpWriter::GENERAL},
                          Case{"%5.3f\t %9d\n", JumpWriter::GENERAL}, Case{"%5.3f\t %17d\n", JumpWriter::GENERAL},
                          Case{"%5.3f %10d\n", JumpWriter::GENERAL}, Case{"%5.3f\t %10d", JumpWriter::GENERAL},
                          Case{"t%5.3f\t %10d\n", JumpWriter::GENERAL}, Case{"%5.4f\t %10d\n", JumpWriter::GENERAL},
                          Case{"%f\t %9f\n", JumpWriter::GENERAL}, Case{"%f\t %.5f\n", JumpWriter::GENERAL}}) {
        LineFormat line;
        ASSERT_TRUE(read_line_format(c.format, line)) << c.format;
        EXPECT_EQ(line.jump_writer, c.writer) << c.format;
    }

    std::mt19937_64 random(SEED + 8);
    Failures failures;
    std::vector<std::int32_t> counts = sizes(random, 20000);
    for (std::int64_t p = 1; p <= 1000000000; p *= 10)
        for (std::int64_t v = p - 3; v <= p + 3; ++v)
            counts.push_back(static_cast<std::int32_t>(v));
    for (const char* format : {"%5.3f\t %10d\n", "%10.8lf\t %10d\n", "%5.3f\t %16d\n"}) {
        LineFormat line;
        ASSERT_TRUE(read_line_format(format, line));
        // Waits as short as the paths of each format have: a path's times at 8 places stay
        // small, where a product is seldom a midpoint.
        int places = format[1] == '5' ? 3 : 8;
        double mean_wait = places == 3 ? 0.1 : 1e-4;
        double t = 0.0;
        int declined = 0;
        JumpMemory memory;
        forget_jumps(memory);
        for (std::int32_t n = 0; n < (1 << 20); ++n) {
            t += static_cast<double>(random() >> 11) * 0x1p-53 * mean_wait;
            declined += compare_jump(failures, BUFFER, format, t, n, n + 1, &line, &memory) == 0;
        }
        // Else the fast path would be a slow one that always hands on.
        EXPECT_LT(declined, 100) << format;
        for (std::size_t i = 0; i < counts.size(); ++i)
            compare_jump(failures, BUFFER, format, 0.001 * static_cast<double>(i), counts[i],
                         counts[(i + 1) % counts.size()], &line);
        std::vector<double> times = rounding_edges(places, random);
        std::vector<double> more = special_values();
        times.insert(times.end(), more.begin(), more.end());
        for (std::size_t i = 0; i < times.size(); ++i)
            for (double time : {times[i], -times[i], times[i] * 1e6})
                compare_jump(failures, BUFFER, format, time, counts[i % counts.size()], 5, &line);
    }
    LineFormat scaled;
    ASSERT_TRUE(read_line_format("%f\t %f\n", scaled));
    std::vector<double> reals = rounding_edges(6, random);
    std::vector<double> more = special_values();
    reals.insert(reals.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < reals.size(); ++i) {
        double x = reals[i];
        double y = reals[reals.size() - 1 - i];
        for (double scale : {1.0, -1.0, 1e3, 1e8, 1e9})
            compare_jump(failures, BUFFER, "%f\t %f\n", x * scale, y * scale, x, &scaled);
    }
    // The same edges in rising order (nan, which has no place in it, left out) with a
    // path's memory, three neighbours to a jump: those below 10^7 mostly share their
    // whole parts, so the memory alone writes thousands of them, right beside the
    // rounding edges of their places; the specials, nan among them, now and then as the
    // time in between.
    reals.erase(std::remove_if(reals.begin(), reals.end(), [](double v) { return std::isnan(v); }), reals.end());
    std::sort(reals.begin(), reals.end());
    JumpMemory memory;
    forget_jumps(memory);
    int remembered = 0;
    for (std::size_t i = 0; i + 2 < reals.size(); ++i) {
        double time = i % 997 == 996 ? more[i % more.size()] : reals[i];
        remembered += compare_jump(failures, BUFFER, "%f\t %f\n", time, reals[i + 1], reals[i + 2], &scaled, &memory) == 2;
    }
    EXPECT_GT(remembered, 5000);
    EXPECT_EQ(failures.count, 0);
}

// Paths as the programs write them, with the format split once for the whole path: the
// time grows by exponential waits through every length of its whole part, each jump
// starts at the size the last one ended with, now and then elsewhere, and sizes cross the
// group boundaries and the widths of their fields.
TEST(FormatJumpLines, WholePathsMatchPrintfJumpByJump)
{
    std::mt19937_64 random(SEED + 6);
    std::exponential_distribution<double> wait(1.0);
    Failures failures;
    struct Path {
        const char* format;
        double mean_wait;
        std::int32_t first_size;
        bool mostly_remembered; // the memory alone writes nearly every jump
    };
    for (const Path& shape :
         {Path{"%5.3f\t %10d\n", 1e-4, 10, true}, Path{"%10.8lf\t %10d\n", 1e-5, 1000000, true},
          Path{"%5.3f\t %10d\n", 3e-3, 99999990, false}, Path{"%8.3f\t %d\n", 1e-2, -20, false},
          Path{"%5.3f\t %20d\n", 1e-3, 5, false}}) {
        LineFormat path;
        ASSERT_TRUE(read_line_format(shape.format, path)) << shape.format;
        JumpMemory memory;
        forget_jumps(memory);
        double t = 0.0;
        std::int32_t n = shape.first_size;
        int remembered = 0;
        for (int jump = 0; jump < 300000; ++jump) {
            t += shape.mean_wait * wait(random);
            std::int32_t before = jump % 1000 == 999 ? n + 7 : n;
            n = before + static_cast<std::int32_t>(random() % 3) - 1 + (jump % 50000 == 0 ? 999999 : 0);
            remembered += compare_jump(failures, BUFFER, shape.format, t, before, n, &path, &memory) == 2;
        }
        // Ten jumps to a time's text at 3 places, and whole parts that change seldom at
        // 8: the memory alone writes nearly all of them, or the fast path would be a slow
        // one that always hands on.
        if (shape.mostly_remembered) {
            EXPECT_GT(remembered, 250000) << shape.format;
        }
    }
    // A normalised path: sizes near 1, a new normalisation at every jump, now and then a
    // size that crosses a whole number within the jump.
    LineFormat scaled;
    ASSERT_TRUE(read_line_format("%f\t %f\n", scaled));
    JumpMemory memory;
    forget_jumps(memory);
    double t = 0.0;
    int remembered = 0;
    for (int jump = 0; jump < 200000; ++jump) {
        t += 1e-4 * wait(random);
        double growth = std::exp(t);
        double n = static_cast<double>(1000 + jump % 977);
        remembered += compare_jump(failures, BUFFER, "%f\t %f\n", t, n / growth, (n + 1.0) / growth, &scaled,
                                   &memory) == 2;
    }
    EXPECT_GT(remembered, 150000);
    EXPECT_EQ(failures.count, 0);
}

// A path's memory of its last jump answers only for the values it holds: times on both
// sides of every rounding edge at 3 places, in rising and then falling order (so that
// the range of a time's text is left at either end), zeros, infinities, nan and times
// the fixed writers decline among them; counts through every change of their last two
// digits' meaning (9 to 10, 99 to 100 and back, steps of 99 to 101, a count that is not
// the last one's) and out to the int limits and below zero.
TEST(FormatJumpLines, AJumpMemoryAnswersOnlyForTheValuesItHolds)
{
    std::mt19937_64 random(SEED + 9);
    std::vector<double> times = rounding_edges(3, random);
    std::sort(times.begin(), times.end());
    std::vector<double> falling(times.rbegin(), times.rend());
    times.insert(times.end(), falling.begin(), falling.end());
    std::vector<double> special = special_values();
    for (std::size_t i = 0; i < special.size(); ++i)
        times.insert(times.begin() + static_cast<std::ptrdiff_t>((i * 7919) % times.size()), special[i]);
    std::vector<std::int32_t> counts;
    for (std::int32_t edge : {0, 10, 100, 1000, 100000, 1000000000, INT32_MAX - 3}) {
        for (std::int32_t d = -3; d <= 3; ++d)
            counts.push_back(edge + d);
        for (std::int32_t d = 3; d >= -3; --d)
            counts.push_back(edge + d);
    }
    for (std::int32_t step : {99, 100, 101, -99, -100, -101, 0, 50})
        for (std::int32_t from : {5, 99, 150, 199, 200, 12345})
            counts.insert(counts.end(), {from, from + step, from});
    Failures failures;
    for (const char* format : {"%5.3f\t %10d\n", "%10.8lf\t %10d\n", "%5.3f\t %13d\n"}) {
        LineFormat line;
        ASSERT_TRUE(read_line_format(format, line));
        JumpMemory memory;
        forget_jumps(memory);
        int remembered = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            std::int32_t before = counts[i % counts.size()];
            // Now and then a jump that does not start where the last one ended.
            if (i % 61 == 60)
                before = counts[(i * 31) % counts.size()];
            std::int32_t after = counts[(i + 1) % counts.size()];
            remembered += compare_jump(failures, BUFFER, format, times[i], before, after, &line, &memory) == 2;
        }
        EXPECT_GT(remembered, 1000) << format;
    }
    EXPECT_EQ(failures.count, 0);
}

// The product route's answers against the exact route's, over millions of values: the
// midpoints of every precision and the doubles beside them, exact ties, grid times, sums
// of waits, huge, tiny and subnormal values, both zeros. Wherever the product route
// answers, it must answer as the exact one; and it must answer for nearly all the times
// and sizes of a run, or the fast path would be a slow one that always hands on.
TEST(ScaledRounding, TheProductRouteAnswersAsTheExactOne)
{
    std::mt19937_64 random(SEED + 7);
    const std::vector<double> common = [&] {
        std::vector<double> v = special_values();
        std::vector<double> grid = grid_times();
        std::vector<double> any = random_values(random, 400000);
        v.insert(v.end(), grid.begin(), grid.end());
        v.insert(v.end(), any.begin(), any.end());
        return v;
    }();
    long compared = 0;
    int failures = 0;
    for (int places = 0; places <= 19; ++places) {
        std::vector<double> values = rounding_edges(places, random);
        values.insert(values.end(), common.begin(), common.end());
        for (double x : values) {
            for (double v : {x, -x}) {
                std::uint64_t by_product = 0;
                std::uint64_t exactly = 0;
                if (!round_scaled_by_product(v, places, by_product))
                    continue;
                ++compared;
                if ((!round_scaled_exactly(v, places, exactly) || exactly != by_product) && ++failures <= SHOWN_FAILURES)
                    ADD_FAILURE() << real_name(v) << " at " << places << " places: the product route gives "
                                  << by_product << ", the exact route " << exactly;
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << compared << " values both routes answered";
    EXPECT_GT(compared, 4000000);

    // Times of a run and the sizes of a normalised path, in the precisions in use.
    std::exponential_distribution<double> wait(1.0);
    for (int places : {3, 6, 8}) {
        int declined = 0;
        double t = 0.0;
        for (int i = 0; i < 1000000; ++i) {
            t += 2e-5 * wait(random);
            std::uint64_t rounded;
            declined += !round_scaled_by_product(t, places, rounded);
            declined += !round_scaled_by_product(1.0 / (1.0 + t), places, rounded);
        }
        EXPECT_LT(declined, 100) << "of 2000000 values at " << places << " places";
    }
}

} // namespace
