#pragma once
// The suite's one source of randomness: a 32-bit linear congruential generator
// seeded once per run, and the variates every model draws from it.

#include <cstdint>

// Recurrence x(k+1) = (MULTIPLIER * x(k) + INCREMENT) mod 2^32 on the unsigned state.
constexpr std::uint32_t RANDOM_MULTIPLIER = 214013u;
constexpr std::uint32_t RANDOM_INCREMENT = 2531011u;
// A raw value is bits 16 to 30 of the new state: 0..RANDOM_RAW_MAX.
constexpr std::int32_t RANDOM_RAW_MAX = 0x7FFF;
constexpr double RANDOM_RAW_RANGE = 32768.0;

// The state becomes the 32-bit two's-complement pattern of the seed.
void random_seed(std::int32_t seed);

// Advances the state once and returns a raw value in 0..32767.
std::int32_t random_draw();

// 1 - r/32768 for one raw value r: a double in (0, 1], exactly 1 when r is 0.
double uniform_variate();

// Exponential waiting time (-ln U) / R for the total event rate R of the current state.
double waiting_time(double R);

// Power-law lifetime U^(1/a), the power formed in double and narrowed to float.
float lifetime_variate(float a);

// The i-th of a family of well-separated seeds, for runs that need many seeds.
// Small consecutive seeds start nearly alike (their first draws are almost equal), and
// bit 31 of a seed never reaches a draw, so seeds 1, 2, 3, ... make poor families. This
// maps i = 1, 2, 3, ... through a bijection of the 31-bit range (odd multipliers and
// right xorshifts, each invertible modulo 2^31): the seeds are distinct modulo 2^31,
// scattered over 0..2^31 - 1, and the i-th depends on i alone, so the first ten of a
// family of twenty are the family of ten. Defined for i from 1 to 2^31 - 1.
constexpr std::int32_t spread_seed(std::int32_t i)
{
    constexpr std::uint32_t LOW_31_BITS = 0x7FFFFFFFu;
    std::uint32_t x = static_cast<std::uint32_t>(i) & LOW_31_BITS;
    x = (x * 0x2C1B3C6Du) & LOW_31_BITS;
    x ^= x >> 15;
    x = (x * 0x297A2D39u) & LOW_31_BITS;
    x ^= x >> 13;
    x = (x * 0x1B873593u) & LOW_31_BITS;
    x ^= x >> 16;
    return static_cast<std::int32_t>(x);
}
