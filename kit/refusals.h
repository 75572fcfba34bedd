#pragma once
// Answers for which a simulation is undefined are refused after the dialogue and before
// any file is opened, with one line naming the answer and its valid range (exit status
// 2); a run that leaves the range it can hold stops the same way.

#include <climits>
#include <cmath>
#include <cstdint>

#include "program_table.h"

struct OffspringLaw;

// What a refusal is about, written between the program's name and the words of its
// line ("markovmean: S: Samples 0 is ..."): the key of one answer; "KEY[i]" for item i
// of a law answer (in the order of its items); the keys of several answers refused
// together, in the order asked, joined by ","; "-" for a refusal about no single answer.
struct RefusalPlace {
    const Prompt* answers[3];
    int count;
    int item; // the item of a law answer, or -1 for the whole answer
};

inline constexpr RefusalPlace NO_ANSWER{{}, 0, -1};

constexpr RefusalPlace at_answer(const Prompt& answer)
{
    return {{&answer}, 1, -1};
}
constexpr RefusalPlace at_item(const Prompt& law, int item)
{
    return {{&law}, 1, item};
}
constexpr RefusalPlace at_answers(const Prompt& first, const Prompt& second)
{
    return {{&first, &second}, 2, -1};
}
constexpr RefusalPlace at_answers(const Prompt& first, const Prompt& second, const Prompt& third)
{
    return {{&first, &second, &third}, 3, -1};
}

// Ends the run, before any file is opened, with exit status 2 and one line: the place
// and the words.
[[noreturn]] void refuse_at(const RefusalPlace& where, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Ends the run when an answer lies outside the range for which the simulation is
// defined. The line names the answer by its key and starts its words with the answer's
// name, as the dialogue asked for it: the format holds what follows the name
// ("%g is outside its range: ...").
void refuse_unless(bool acceptable, const Prompt& answer, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The same for a value that only several answers together leave undefined: `where`
// names them all, the words start with the name of `named`.
void refuse_unless(bool acceptable, const RefusalPlace& where, const Prompt& named, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Two real answers refused together: their names and values start the words,
// "Birth rate 1 and Death rate -1 ", and the format holds what follows.
void refuse_pair_unless(bool acceptable, const Prompt& first, double first_value, const Prompt& second,
                        double second_value, const char* format, ...) __attribute__((format(printf, 6, 7)));

// The two refusals most answers share: a negative size has no meaning (and its
// waiting times would run backwards); a rate that a jump carried out needs (`needed`)
// must be a positive finite number, while a rate no jump uses is left alone.
void refuse_negative_size(const Prompt& answer, std::int32_t size);
void refuse_unless_positive_rate(const Prompt& answer, double rate, bool needed);

// Not a number is no value of any answer: every comparison with it fails, and it would
// stand in the report and the results.
void refuse_not_a_number(const Prompt& answer, double value);

// An answer that must be a finite number (an observation time where no other end of
// the run would come, a time that single precision cannot hold).
void refuse_unless_finite(const Prompt& answer, double value);

// The observation time of a time-grid average: at 0 or below all 10000 grid times
// would be 0 or negative and no sample could fill a cell, and an infinite one has no
// grid unit.
void refuse_grid_time(const Prompt& answer, double T);

// The longest waiting time, (-ln U) / R for the smallest variate U = 1/32768, is finite
// only from a total rate of about 5.8e-308 on; below it a jump would come at an
// infinite time. A rate of 0 or less has no waiting time at all.
bool waiting_times_finite(double total_rate);
// The smallest total rate whose longest waiting time is finite.
double smallest_total_rate();

// A rate whose jumps (`needed`) can have a total rate as small as `smallest_rate`: it
// must be positive and finite, and that total rate must keep every waiting time finite.
void refuse_unless_usable_rate(const Prompt& answer, double rate, double smallest_rate, bool needed);

// An offspring law with an entry that is infinite or not a number, or a law whose mean
// (and, where the program uses it, whose variance) is not a finite number; finite
// entries outside [0, 1] are computed with as they stand. `answer` is the law's answer,
// whose letter names the entries.
void refuse_unfit_law(const OffspringLaw& law, const Prompt& answer, bool variance_used);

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
