/*
 * Tests answers against the ranges a simulation can use and ends the run with EXIT_BAD_ANSWER when
 * one falls outside. The checks on answers go through refuse_unless, which returns when its
 * condition holds and otherwise formats the message. The checks on total rates rest on the longest
 * wait the generator can give at rate 1. The last two functions are for a run already under way,
 * called by grow_size and advance_clock.
 */
#include "refusals.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>

#include "failure.h"
#include "offspring.h"
#include "random.h"

namespace {

// -ln U for the smallest uniform variate, 1 - 32767/32768, formed as uniform_variate forms it.
double longest_unit_wait()
{
    // The variate is 1/32768, so the wait is 15 ln 2, about 10.4.
    return -std::log(1.0 - RANDOM_RAW_MAX / RANDOM_RAW_RANGE);
}

} // namespace

void refuse_unless(bool acceptable, const char* format, ...)
{
    if (acceptable)
        return;
    std::va_list args;
    va_start(args, format);
    fail_with(EXIT_BAD_ANSWER, format, args);
}

void refuse_negative_size(const char* name, std::int32_t size)
{
    refuse_unless(size >= 0, "%s %d is negative: it must be 0 or more", name, size);
}

void refuse_unless_positive_rate(const char* name, double rate, bool needed)
{
    // NaN fails `rate > 0.0`, so it is refused with zero and the negatives; an unneeded rate
    // passes whatever it is.
    refuse_unless(!needed || (rate > 0.0 && std::isfinite(rate)),
                  "%s %g is outside its range: it must be a positive finite number", name, rate);
}

void refuse_not_a_number(const char* name, double value)
{
    refuse_unless(!std::isnan(value), "%s %g is outside its range: it must be a number, not NaN", name, value);
}

void refuse_unless_finite(const char* name, double value)
{
    refuse_unless(std::isfinite(value), "%s %g is outside its range: it must be a finite number", name, value);
}

void refuse_grid_time(const char* name, double T)
{
    refuse_unless(T > 0.0 && std::isfinite(T),
                  "%s %g is outside its range: its 10000 grid times need a positive finite number", name, T);
}

bool waiting_times_finite(double total_rate)
{
    // The sign is tested first because a rate of -1 would give a finite quotient, -10.4, and pass.
    return total_rate > 0.0 && std::isfinite(longest_unit_wait() / total_rate);
}

double smallest_total_rate()
{
    // The longest unit wait over the largest double lies within a rounding step or two
    // of the boundary.
    double rate = longest_unit_wait() / DBL_MAX;
    // The first loop steps up until the waits are finite, the second steps down while the next
    // lower rate still keeps them so. Together they end on the smallest usable rate, about
    // 5.8e-308, whichever way the division rounded.
    for (int step = 0; step < 4 && !waiting_times_finite(rate); ++step)
        rate = std::nextafter(rate, INFINITY);
    for (int step = 0; step < 4 && waiting_times_finite(std::nextafter(rate, 0.0)); ++step)
        rate = std::nextafter(rate, 0.0);
    return rate;
}

void refuse_unless_usable_rate(const char* name, double rate, double smallest_rate, bool needed)
{
    // Checked before the total rate, so that a zero or infinite rate gets the simpler message.
    refuse_unless_positive_rate(name, rate, needed);
    refuse_unless(!needed || waiting_times_finite(smallest_rate),
                  "%s %g is outside its range: its jumps can have a total rate as small as %g, and waiting times "
                  "are finite only from a total rate of %g on",
                  name, rate, smallest_rate, smallest_total_rate());
}

void refuse_unfit_law(const OffspringLaw& law, char letter, bool variance_used)
{
    // Entries come first, so a message about the mean implies that each of them was finite.
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i)
        refuse_unless(std::isfinite(law.p[i]), "%c(%d) %g is outside its range: it must be a finite number", letter,
                      static_cast<int>(i), law.p[i]);
    double mean = offspring_mean(law);
    refuse_unless(std::isfinite(mean),
                  "The offspring probabilities %c(0) to %c(4) have the mean %g: it must be a finite number", letter,
                  letter, mean);
    // The variance can overflow where the mean does not, so it is tested separately, and only for
    // programs that use it.
    if (variance_used) {
        double variance = offspring_variance(law);
        refuse_unless(std::isfinite(variance),
                      "The offspring probabilities %c(0) to %c(4) have the variance %g: it must be a finite number",
                      letter, letter, variance);
    }
}

void size_overflowed()
{
    fail(EXIT_BAD_ANSWER, "the population size passed %d, the largest size a run can hold", INT32_MAX);
}

// Two finite times can sum past DBL_MAX; advance_clock calls this before the infinite time is
// returned.
void clock_overflowed()
{
    fail(EXIT_BAD_ANSWER, "the time of a jump passed %g, the largest time a run can hold", DBL_MAX);
}
