#pragma once
// What the Markov branching programs share: every individual lives an exponential time
// with rate lambda and is then replaced by 0, 2, 3 or 4 offspring, so with n alive the
// next death comes at total rate n * lambda and changes the size by the offspring
// number minus one.

#include <climits>
#include <cstdint>

#include "dialogue.h"
#include "offspring.h"
#include "random.h"

inline constexpr const char* RATE_PROMPT = " Rate of an exponential life time (any positive number) = ";
inline constexpr const char* TIME_PROMPT = " Time to be observed (positive number) = ";
inline constexpr const char* SIZE_PROMPT = " Initial population size (any positive integer) = ";
inline constexpr const char* SAMPLES_PROMPT = " Samples = ";

inline constexpr const char* LAW_HEADER = " Offspring distribution:\n\t";
inline constexpr const char* LAW_ITEM_FORMAT = "\tp(%d)=%3.3f";
inline constexpr const char* LAW_MEAN_FORMAT = " Mean offspring number= %4.3f\n\n";

// The law with p(1) fixed at 0, followed on the console by its mean.
inline OffspringLaw ask_branching_law()
{
    OffspringLaw law = read_offspring_law(OffspringEntryForm::p1_fixed_zero, LAW_HEADER, 'p');
    say(" Mean offspring number = %4.3f\n\n", offspring_mean(law));
    return law;
}

// A negative population has no meaning, and its waiting times would run backwards.
inline void refuse_negative_size(std::int32_t initial_size)
{
    refuse_negative_size("Initial population size", initial_size);
}

// The total rate n * lambda of a death that is carried out must be positive, or the
// clock stands still or runs backwards; a rate that is never used is left alone.
inline void refuse_rate_if_deaths(double lambda, bool deaths_carried_out)
{
    refuse_unless_positive_rate("Rate of an exponential life time", lambda, deaths_carried_out);
}

// The time of the next death among n individuals, after the clock time t.
inline double next_death_time(double t, std::int32_t n, double lambda)
{
    return waiting_time(static_cast<double>(n) * lambda) + t;
}

// The size after one individual dies and leaves `offspring` in its place.
inline std::int32_t size_after_death(std::int32_t n, std::int32_t offspring)
{
    std::int64_t size = static_cast<std::int64_t>(n) + (offspring - 1);
    if (size >= INT32_MIN && size <= INT32_MAX)
        return static_cast<std::int32_t>(size);
    // grow_size ends the run for a size outside the 32-bit range. Telling the compiler
    // so keeps the call out of the event loop, which may then hold the generator's
    // word in a register.
    grow_size(n, offspring - 1);
    __builtin_unreachable();
}
