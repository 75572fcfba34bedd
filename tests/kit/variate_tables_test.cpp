// The tables of variates against the direct expressions they stand for: long draw
// sequences of the table-driven variates against a literal generator and the literal
// formulas, bit for bit, each long enough to draw every one of the 32768 raw values.

#include <gtest/gtest.h>

#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>

#include "offspring.h"
#include "random.h"

namespace {

// The generator and variates as they read, kept apart from the kit's own state. It
// notes every raw value drawn, so that a sequence can show it has read every entry of
// a table.
struct LiteralGenerator {
    std::uint32_t state;
    std::bitset<32768> drawn{};
    std::int32_t draw()
    {
        state = state * 214013u + 2531011u;
        auto r = static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
        drawn.set(static_cast<std::size_t>(r));
        return r;
    }
    double uniform() { return 1.0 - draw() / 32768.0; }
};

// Enough draws from any seed to reach every raw value (about 390000 suffice).
constexpr std::int32_t EVERY_RAW_VALUE_DRAWS = 400000;

bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same_bits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

constexpr std::int32_t SEEDS[] = {1, 0, -1, 7, 20057, 30091, 123456789};
constexpr std::int32_t DRAWS_PER_SEED = 200000;

TEST(VariateTables, MinusLogEndsAtZeroAndFifteenLogTwo)
{
    // U = 1 gives a wait of exactly 0 (negative zero, harmless once added to a clock),
    // U = 1/32768 the longest, 15 ln 2.
    EXPECT_EQ(MINUS_LOG_UNIFORM.value[0], 0.0);
    EXPECT_NEAR(MINUS_LOG_UNIFORM.value[RANDOM_RAW_MAX], 15.0 * std::log(2.0), 1e-12);
}

TEST(VariateTables, GeneratorAndWaitingTimesFollowTheLiteralFormulas)
{
    const double rates[] = {1.0, 2.8, 1.5 * 37.0, 1e-300, 3e300, 0.1};
    std::bitset<32768> waits_drawn;
    for (std::int32_t seed : SEEDS) {
        LiteralGenerator literal{static_cast<std::uint32_t>(seed)};
        random_seed(seed);
        for (std::int32_t i = 0; i < DRAWS_PER_SEED; ++i) {
            double R = rates[i % 6] * static_cast<double>(i % 97 + 1);
            std::int32_t r = literal.draw();
            waits_drawn.set(static_cast<std::size_t>(r));
            double expected = -std::log(1.0 - r / 32768.0) / R;
            double got = waiting_time(R);
            ASSERT_TRUE(same_bits(got, expected)) << "seed " << seed << ", draw " << i << ", R " << R;
            ASSERT_EQ(random_draw(), literal.draw()) << "seed " << seed << ", draw " << i;
        }
    }
    EXPECT_TRUE(waits_drawn.all()) << "every entry of the -ln U table read";
}

TEST(VariateTables, LifetimesFromTheLawAreThePowerNarrowed)
{
    const float exponents[] = {0.1f, 0.3f, 0.5f, 1.0f, 1.5f, 2.0f, 3.7f, 10.0f, 1e-30f, 1e30f};
    for (float a : exponents) {
        const LifetimeLaw law = lifetime_law(a);
        double e = 1.0 / static_cast<double>(a);
        LiteralGenerator literal{5u};
        random_seed(5);
        for (std::int32_t i = 0; i < EVERY_RAW_VALUE_DRAWS; ++i)
            ASSERT_TRUE(same_bits(lifetime_variate(law), static_cast<float>(std::pow(literal.uniform(), e))))
                << "a " << a << ", draw " << i;
        EXPECT_TRUE(literal.drawn.all()) << "a " << a;
        // The kit's direct form draws the same lifetimes.
        random_seed(5);
        LiteralGenerator again{5u};
        for (std::int32_t i = 0; i < 1000; ++i)
            ASSERT_TRUE(same_bits(lifetime_variate(a), static_cast<float>(std::pow(again.uniform(), e))))
                << "a " << a << ", draw " << i;
    }
}

OffspringLaw law_of(double p0, double p1, double p2, double p3)
{
    return OffspringLaw{{p0, p1, p2, p3, (((1.0 - p0) - p1) - p2) - p3}};
}

TEST(VariateTables, OffspringCountsFromTheTableAreTheCumulativeSearch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Laws whose cumulative sums fall exactly on uniform variates, sum to more or less
    // than 1, go negative or are not numbers.
    const OffspringLaw laws[] = {
        law_of(0.25, 0.0, 0.5, 0.25),    law_of(0.333333333, 0.0, 0.666666667, 0.0),
        law_of(0.2, 0.0, 0.5, 0.3),      law_of(0.5, 0.0, 0.5, 0.5),
        law_of(0.2, 0.3, 0.3, 0.2),      law_of(0.0, 0.0, 0.0, 0.0),
        law_of(1.0, 0.0, 0.0, 0.0),      law_of(-0.5, 2.0, -1.0, 0.3),
        law_of(1.5, -2.0, 0.0, 0.0),     law_of(0.0, 0.0, -3.0, 0.0),
        law_of(1.0 / 32768, 0.0, 0.5 - 1.0 / 32768, 0.25),
        law_of(nan, 0.0, 0.5, 0.25),
    };
    for (const OffspringLaw& law : laws) {
        const OffspringTable table = offspring_table(law);
        LiteralGenerator literal{99u};
        random_seed(99);
        for (std::int32_t i = 0; i < EVERY_RAW_VALUE_DRAWS; ++i)
            ASSERT_EQ(offspring_variate(table), sample_offspring(law, literal.uniform()))
                << "p(0)=" << law.p[0] << " p(2)=" << law.p[2] << ", draw " << i;
        EXPECT_TRUE(literal.drawn.all()) << "p(0)=" << law.p[0];
    }
}

TEST(VariateTables, BirthsOrDeathsFromTheTableAreTheStrictTest)
{
    const double probabilities[] = {0.5,  1.0 / 3.0, 1.0 / 2.005, 1.0, 0.0, -1.0, 2.0, 1.0 / 32768,
                                    std::numeric_limits<double>::quiet_NaN()};
    for (double p : probabilities) {
        const BirthOrDeathTable table = birth_or_death_table(p);
        LiteralGenerator literal{static_cast<std::uint32_t>(-1)};
        random_seed(-1);
        for (std::int32_t i = 0; i < EVERY_RAW_VALUE_DRAWS; ++i)
            ASSERT_EQ(birth_or_death(table), literal.uniform() < p ? 1 : -1) << "p " << p << ", draw " << i;
        EXPECT_TRUE(literal.drawn.all()) << "p " << p;
    }
}

} // namespace
