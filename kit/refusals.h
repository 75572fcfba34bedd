#pragma once
// Answers for which a simulation is undefined are refused after the dialogue and before
// any file is opened, with one line naming the answer and its valid range (exit status
// 2); a run that leaves the range it can hold stops the same way.

#include <climits>
#include <cmath>
#include <cstdint>

struct OffspringLaw;

// Ends the run, before any file is opened, when an answer lies outside the range for
// which the simulation is defined; the message names the answer and its valid range.
void refuse_unless(bool acceptable, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The two refusals most answers share: a negative size has no meaning (and its
// waiting times would run backwards); a rate that a jump carried out needs (`needed`)
// must be a positive finite number, while a rate no jump uses is left alone.
void refuse_negative_size(const char* name, std::int32_t size);
void refuse_unless_positive_rate(const char* name, double rate, bool needed);

// Not a number is no value of any answer: every comparison with it fails, and it would
// stand in the report and the results.
void refuse_not_a_number(const char* name, double value);

// An answer that must be a finite number (an observation time where no other end of
// the run would come, a time that single precision cannot hold).
void refuse_unless_finite(const char* name, double value);

// The observation time of a time-grid average: at 0 or below all 10000 grid times
// would be 0 or negative and no sample could fill a cell, and an infinite one has no
// grid unit.
void refuse_grid_time(const char* name, double T);

// The longest waiting time, (-ln U) / R for the smallest variate U = 1/32768, is finite
// only from a total rate of about 5.8e-308 on; below it a jump would come at an
// infinite time. A rate of 0 or less has no waiting time at all.
bool waiting_times_finite(double total_rate);
// The smallest total rate whose longest waiting time is finite.
double smallest_total_rate();

// A rate whose jumps (`needed`) can have a total rate as small as `smallest_rate`: it
// must be positive and finite, and that total rate must keep every waiting time finite.
void refuse_unless_usable_rate(const char* name, double rate, double smallest_rate, bool needed);

// An offspring law with an entry that is infinite or not a number, or a law whose mean
// (and, where the program uses it, whose variance) is not a finite number; finite
// entries outside [0, 1] are computed with as they stand. `letter` names the entries
// as the dialogue did ('p' or 'q').
void refuse_unfit_law(const OffspringLaw& law, char letter, bool variance_used);

// Ends the run when a size or a clock has left the range a run can hold.
[[noreturn]] void size_overflowed();
[[noreturn]] void clock_overflowed();

// The size after a jump of `change`; a size beyond the 32-bit range ends the run.
inline std::int32_t grow_size(std::int32_t size, std::int32_t change)
{
    std::int64_t grown = static_cast<std::int64_t>(size) + change;
    if (grown > INT32_MAX || grown < INT32_MIN) [[unlikely]]
        size_overflowed();
    return static_cast<std::int32_t>(grown);
}

// The clock after a jump, wait + t in that order; a jump time that comes out infinite
// (waiting times summed past the largest double) ends the run as grow_size does. Both
// are inline, as they stand in every event loop.
inline double advance_clock(double t, double wait)
{
    double later = wait + t;
    if (!std::isfinite(later)) [[unlikely]]
        clock_overflowed();
    return later;
}
