// The seed spreading is a bijection of the 31-bit seeds: every round has an inverse, and
// undoing the three rounds gives back every one of the 2^31 inputs. The run over all of
// them takes seconds, so it belongs to the validation.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "random.h"

namespace {

constexpr std::uint32_t LOW_31_BITS = 0x7FFFFFFFu;

// The inverse of an odd number modulo 2^31, by Newton's iteration: each step doubles the
// number of correct low bits, from three (x * x = 1 mod 8 for odd x).
constexpr std::uint32_t inverse_modulo_2_31(std::uint32_t odd)
{
    std::uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - odd * inverse;
    return inverse & LOW_31_BITS;
}

// x from y = x ^ (x >> shift) on 31 bits: the top `shift` bits of y are those of x, and
// each pass recovers `shift` more.
constexpr std::uint32_t undo_xorshift(std::uint32_t y, int shift)
{
    std::uint32_t x = y;
    for (int known = shift; known < 31; known += shift)
        x = y ^ (x >> shift);
    return x;
}

constexpr std::uint32_t INVERSE_MULTIPLIERS[3] = {inverse_modulo_2_31(SPREAD_MULTIPLIERS[0]),
                                                   inverse_modulo_2_31(SPREAD_MULTIPLIERS[1]),
                                                   inverse_modulo_2_31(SPREAD_MULTIPLIERS[2])};

constexpr std::uint32_t unspread(std::uint32_t seed)
{
    std::uint32_t x = seed;
    for (int round = 2; round >= 0; --round) {
        x = undo_xorshift(x, SPREAD_SHIFTS[round]);
        x = (x * INVERSE_MULTIPLIERS[round]) & LOW_31_BITS;
    }
    return x;
}

static_assert(((SPREAD_MULTIPLIERS[0] * inverse_modulo_2_31(SPREAD_MULTIPLIERS[0])) & LOW_31_BITS) == 1u);
static_assert(((SPREAD_MULTIPLIERS[1] * inverse_modulo_2_31(SPREAD_MULTIPLIERS[1])) & LOW_31_BITS) == 1u);
static_assert(((SPREAD_MULTIPLIERS[2] * inverse_modulo_2_31(SPREAD_MULTIPLIERS[2])) & LOW_31_BITS) == 1u);
static_assert(unspread(static_cast<std::uint32_t>(spread_seed(1))) == 1u);
static_assert(unspread(static_cast<std::uint32_t>(spread_seed(0x7FFFFFFF))) == 0x7FFFFFFFu);
static_assert(unspread(static_cast<std::uint32_t>(spread_seed(123456789))) == 123456789u);

TEST(SpreadSeedValidation, EveryThirtyOneBitInputComesBack)
{
    // A left inverse on all 2^31 inputs makes the map one to one, and a one-to-one map of
    // a finite set into itself is onto: no two seeds of a family ever coincide.
    // Four threads share the 2^31 inputs; each counts the inputs not given back.
    constexpr int THREADS = 4;
    constexpr std::uint64_t INPUTS = std::uint64_t{1} << 31;
    std::uint64_t wrong[THREADS] = {};
    std::vector<std::thread> threads;
    for (int part = 0; part < THREADS; ++part)
        threads.emplace_back([part, &wrong] {
            std::uint64_t count = 0;
            for (std::uint64_t i = part * INPUTS / THREADS; i < (part + 1) * INPUTS / THREADS; ++i) {
                std::uint32_t seed = static_cast<std::uint32_t>(spread_seed(static_cast<std::int32_t>(i)));
                count += (seed > LOW_31_BITS) | (unspread(seed) != i);
            }
            wrong[part] = count;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong[0] + wrong[1] + wrong[2] + wrong[3], 0u);
}

} // namespace
