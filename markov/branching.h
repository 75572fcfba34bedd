#pragma once
// What the Markov branching programs share: every individual lives an exponential time
// with rate lambda and is then replaced by 0, 2, 3 or 4 offspring, so with n alive the
// next death comes at total rate n * lambda and changes the size by the offspring
// number minus one.

#include <climits>
#include <cstdint>

#include "dialogue.h"
#include "offspring.h"
#include "program.h"
#include "random.h"
#include "refusals.h"

inline constexpr Prompt RATE_PROMPT{" Rate of an exponential life time (any positive number) = ", AnswerKind::real,
                                    '\0', "rate"};
inline constexpr Prompt LAW_PROMPT{"the offspring law", AnswerKind::law_without_p1, 'p', "law"};
inline constexpr Prompt TIME_PROMPT{" Time to be observed (positive number) = ", AnswerKind::real, '\0', "T"};
inline constexpr Prompt SIZE_PROMPT{" Initial population size (any positive integer) = ", AnswerKind::integer, '\0', "N0"};

inline constexpr const char* LAW_HEADER = " Offspring distribution:\n\t";
inline constexpr const char* LAW_ITEM_FORMAT = "\tp(%d)=%3.3f";
inline constexpr const char* LAW_MEAN_FORMAT = " Mean offspring number= %4.3f\n\n";

// The law with p(1) fixed at 0, followed on the console by its mean.
inline OffspringLaw ask_branching_law()
{
    OffspringLaw law = ask_offspring_law(LAW_PROMPT, LAW_HEADER);
    say(" Mean offspring number = %4.3f\n\n", offspring_mean(law));
    return law;
}

// The total rate n * lambda of a death that is carried out must be positive, or the
// clock stands still or runs backwards, and small enough a rate makes the waiting
// times infinite; a rate that is never used is left alone. The smallest size a death
// comes from is 1 when a death can leave no offspring (`can_shrink`: the sampler gives
// 0 only for a variate below p(0)), else the initial size, from which deaths only add.
inline void refuse_rate_if_deaths(double lambda, std::int32_t initial_size, bool can_shrink,
                                  bool deaths_carried_out)
{
    double smallest = static_cast<double>(can_shrink ? 1 : initial_size) * lambda;
    refuse_unless_usable_rate(RATE_PROMPT, lambda, smallest, deaths_carried_out);
}

// A law no run can use (an entry that is not finite, a mean, or where it is written
// the variance, that is not finite), and an observation time that is not a number.
inline void refuse_unfit_law_and_time(const OffspringLaw& law, bool variance_used, double T)
{
    refuse_unfit_law(law, LAW_PROMPT, variance_used);
    refuse_not_a_number(TIME_PROMPT, T);
}

// The time of the next death among n individuals, after the clock time t.
inline double next_death_time(double t, std::int32_t n, double lambda)
{
    return advance_clock(t, waiting_time(static_cast<double>(n) * lambda));
}

// The size after one individual dies and leaves `offspring` in its place.
inline std::int32_t size_after_death(std::int32_t n, std::int32_t offspring)
{
    return grow_size(n, offspring - 1);
}
