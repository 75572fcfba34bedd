#include "refusals.h"

#include <climits>
#include <cmath>
#include <cstdarg>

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
    refuse_unless(!needed || (rate > 0.0 && std::isfinite(rate)),
                  "%s %g is outside its range: it must be a positive finite number", name, rate);
}

std::int32_t grow_size(std::int32_t size, std::int32_t change)
{
    std::int64_t grown = static_cast<std::int64_t>(size) + change;
    if (grown > INT32_MAX || grown < INT32_MIN)
        fail(EXIT_BAD_ANSWER, "the population size passed %d, the largest size a run can hold", INT32_MAX);
    return static_cast<std::int32_t>(grown);
}
