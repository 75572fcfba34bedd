#pragma once
// The suite's one source of randomness: a 32-bit linear congruential generator
// seeded once per run, and the variates every model draws from it.
//
// A raw value takes only 32768 values, so a variate that depends on the raw value
// alone can be read from a table indexed by it. Each table holds exactly what the
// direct expression gives, because it is filled with that expression, at run time,
// by the same library call (a build-time value could come from another library that
// rounds differently). The generator and the variates are defined here so that they
// inline into every event loop.

#include <cmath>
#include <cstdint>

// Recurrence x(k+1) = (MULTIPLIER * x(k) + INCREMENT) mod 2^32 on the unsigned state.
constexpr std::uint32_t RANDOM_MULTIPLIER = 214013u;
constexpr std::uint32_t RANDOM_INCREMENT = 2531011u;
// A raw value is bits 16 to 30 of the new state: 0..RANDOM_RAW_MAX.
constexpr std::int32_t RANDOM_RAW_MAX = 0x7FFF;
constexpr std::int32_t RANDOM_RAW_VALUES = RANDOM_RAW_MAX + 1;
constexpr double RANDOM_RAW_RANGE = 32768.0;

namespace random_source {
// The generator's word, the only state that changes during a run. Holds 1 until the
// run seeds it; every program seeds before its first draw.
inline std::uint32_t state = 1u;
} // namespace random_source

// The state becomes the 32-bit two's-complement pattern of the seed.
inline void random_seed(std::int32_t seed)
{
    random_source::state = static_cast<std::uint32_t>(seed);
}

// Advances the state once and returns a raw value in 0..32767.
inline std::int32_t random_draw()
{
    random_source::state = random_source::state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<std::int32_t>((random_source::state >> 16) & static_cast<std::uint32_t>(RANDOM_RAW_MAX));
}

// Asks the processor to fetch the entries of a table indexed by raw value for the next
// two raw values, without advancing the generator. A path program's writes push the
// waiting-time table out of the processor's caches between its events, and an event
// draws one or two values: the file writer asks for the next event's entries while it
// writes this one (see "path_jumps.h"). The many-sample programs, whose tables stay in
// the caches, would only pay for the asking.
template <typename Entry>
inline void prefetch_next_entries(const Entry* table)
{
    std::uint32_t next = random_source::state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    __builtin_prefetch(&table[(next >> 16) & static_cast<std::uint32_t>(RANDOM_RAW_MAX)]);
    next = next * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    __builtin_prefetch(&table[(next >> 16) & static_cast<std::uint32_t>(RANDOM_RAW_MAX)]);
}

// The uniform variate of the raw value r: 1 - r/32768, exact, in (0, 1].
inline double uniform_of_raw(std::int32_t r)
{
    return 1.0 - r / RANDOM_RAW_RANGE;
}

// 1 - r/32768 for one raw value r: a double in (0, 1], exactly 1 when r is 0.
inline double uniform_variate()
{
    return uniform_of_raw(random_draw());
}

// -ln U for every raw value: the logarithm of a waiting time, the call that would
// otherwise dominate every event. Filled once at start-up; read-only afterwards.
struct MinusLogTable {
    double value[RANDOM_RAW_VALUES];
};
extern const MinusLogTable MINUS_LOG_UNIFORM;

// -ln U for the raw value r, formed directly: what the table is filled with.
inline double minus_log_of_raw(std::int32_t r)
{
    return -std::log(uniform_of_raw(r));
}

// Exponential waiting time (-ln U) / R for the total event rate R of the current state.
// The division stays at each event: R changes from one event to the next.
inline double waiting_time(double R)
{
    return MINUS_LOG_UNIFORM.value[random_draw()] / R;
}

// Power-law lifetime U^(1/a), the power formed in double and narrowed to float.
inline float lifetime_variate(float a)
{
    double e = 1.0 / static_cast<double>(a);
    return static_cast<float>(std::pow(uniform_variate(), e));
}

// The power-law lifetimes of one exponent a, U^(1/a) narrowed to float, for every raw
// value: a run draws all its lifetimes with one exponent, so one table serves it.
struct LifetimeLaw {
    float lifetime[RANDOM_RAW_VALUES];
};

// Filled with the power and the narrowing of lifetime_variate(a).
LifetimeLaw lifetime_law(float a);

// The same lifetime as lifetime_variate(a) for the exponent the law was filled with.
inline float lifetime_variate(const LifetimeLaw& law)
{
    return law.lifetime[random_draw()];
}

// The change of size at one jump of a birth-death process for the uniform variate U of
// each raw value: a birth (+1) when U < p, the birth probability, and a death (-1)
// otherwise.
struct BirthOrDeathTable {
    std::int8_t change[RANDOM_RAW_VALUES];
};

// Filled with the strict test uniform_of_raw(r) < p.
BirthOrDeathTable birth_or_death_table(double p);

// +1 for a birth or -1 for a death, decided by one fresh uniform variate. A change read
// as a number, not a branch on the kind of jump: births and deaths come about equally
// often, so a branch would be mispredicted at every other jump.
inline std::int32_t birth_or_death(const BirthOrDeathTable& table)
{
    return table.change[random_draw()];
}

// The i-th of a family of well-separated seeds, for runs that need many seeds.
// Small consecutive seeds start nearly alike (their first draws are almost equal), and
// bit 31 of a seed never reaches a draw, so seeds 1, 2, 3, ... make poor families. This
// maps i = 1, 2, 3, ... through a bijection of the 31-bit range (odd multipliers and
// right xorshifts, each invertible modulo 2^31): the seeds are distinct modulo 2^31,
// scattered over 0..2^31 - 1, and the i-th depends on i alone, so the first ten of a
// family of twenty are the family of ten. Defined for i from 1 to 2^31 - 1.
// The three rounds of the spreading: x = (x * multiplier) mod 2^31, then x ^= x >> shift.
// A product by an odd number is invertible modulo 2^31, and a right xorshift by at least
// one bit is invertible (the top `shift` bits pass unchanged and give back the next
// ones), so every round, and the whole, is a bijection of 0..2^31 - 1.
constexpr std::uint32_t SPREAD_MULTIPLIERS[3] = {0x2C1B3C6Du, 0x297A2D39u, 0x1B873593u};
constexpr int SPREAD_SHIFTS[3] = {15, 13, 16};
static_assert(SPREAD_MULTIPLIERS[0] % 2 == 1 && SPREAD_MULTIPLIERS[1] % 2 == 1 && SPREAD_MULTIPLIERS[2] % 2 == 1,
              "an even multiplier folds the 31-bit seeds two to one");
static_assert(SPREAD_SHIFTS[0] >= 1 && SPREAD_SHIFTS[1] >= 1 && SPREAD_SHIFTS[2] >= 1 && SPREAD_SHIFTS[0] < 31 &&
                  SPREAD_SHIFTS[1] < 31 && SPREAD_SHIFTS[2] < 31,
              "a xorshift by 0 bits clears the word, and one by 31 or more does nothing");

constexpr std::int32_t spread_seed(std::int32_t i)
{
    constexpr std::uint32_t LOW_31_BITS = 0x7FFFFFFFu;
    std::uint32_t x = static_cast<std::uint32_t>(i) & LOW_31_BITS;
    for (int round = 0; round < 3; ++round) {
        x = (x * SPREAD_MULTIPLIERS[round]) & LOW_31_BITS;
        x ^= x >> SPREAD_SHIFTS[round];
    }
    return static_cast<std::int32_t>(x);
}
