#pragma once
// What the three age-dependent branching programs share: the size of their fixed
// tables and the answers every one of them starts with (the lifetime exponent, the
// offspring law, the observation time and the initial size), with the answers that no
// table run can be made of.

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "data_file.h"
#include "dialogue.h"
#include "offspring.h"
#include "program.h"
#include "refusals.h"
#include "run_transaction.h"

constexpr std::int32_t TABLE_ENTRIES = 30001;
// A run stops once more individuals than this are alive.
constexpr std::int32_t LIVING_LIMIT = 30000;
constexpr std::int32_t MAX_CHILDREN = MAX_OFFSPRING;

inline constexpr Prompt EXPONENT_PROMPT{
    "Exponent a of life time dist.(a>1 for type I, a=1 for type II, and 0<a<1 for type III)=", AnswerKind::single,
    '\0', "a", "Exponent of life time dist."};
inline constexpr Prompt LAW_PROMPT{"the offspring law", AnswerKind::law_with_p1, 'p', "law"};
inline constexpr Prompt TIME_PROMPT{" Time to be observed (positive number) = ", AnswerKind::single, '\0', "T"};
inline constexpr Prompt SIZE_PROMPT{" Initial population size (any positive integer) = ", AnswerKind::integer, '\0', "N0"};

struct AgeDependentModel {
    float a;    // exponent of the lifetime law P(L <= x) = x^a on (0, 1]
    OffspringLaw law;
    float T;    // observation time
    std::int32_t initial_size;
};

inline AgeDependentModel ask_age_dependent_model()
{
    AgeDependentModel model;
    model.a = ask_single(EXPONENT_PROMPT);
    model.law = ask_offspring_law(LAW_PROMPT, " Offspring distribution:\n\t");
    say(" Mean offspring number = %4.3f\n", offspring_mean(model.law));
    say("\n");
    model.T = ask_single(TIME_PROMPT);
    model.initial_size = ask_integer(SIZE_PROMPT);
    return model;
}

// The mean a/(a+1) of the lifetime law, from the single-precision exponent.
inline double mean_lifetime(float a)
{
    return static_cast<double>(a) / (static_cast<double>(a) + 1.0);
}

// The remaining lifetime (death - T) and the age (T - birth) of every living individual,
// in table order, so that line j of both files is the same individual; both differences
// are formed in double from the single-precision times. The table lists its living as
// slots from first_in_order on, each followed by next_in_order, up to a negative slot.
template <typename Table>
void write_remaining_lifetimes_and_ages(const Table& table, float T)
{
    DataFile remaining = open_file(REMAINING_FILE);
    DataFile ages = open_file(AGE_FILE);
    for (std::int32_t i = first_in_order(table); i >= 0; i = next_in_order(table, i)) {
        write_to(remaining, "%f\n", static_cast<double>(table.individuals[i].death) - static_cast<double>(T));
        write_to(ages, "%f\n", static_cast<double>(T) - static_cast<double>(table.individuals[i].birth));
    }
    close_file(remaining);
    close_file(ages);
}

inline void refuse_unfit_model(const AgeDependentModel& model)
{
    // The shortest lifetime is 2^(-15/a); below a = 0.1 it can round to 0 in single
    // precision, and a death time of 0 reads as an empty entry that cuts the table short.
    refuse_unless(static_cast<double>(model.a) >= 0.1 && std::isfinite(model.a), EXPONENT_PROMPT,
                  "%g is outside its range: it must be a finite number of at least 0.1, at most %g in single "
                  "precision",
                  static_cast<double>(model.a), static_cast<double>(FLT_MAX));
    refuse_unfit_law(model.law, LAW_PROMPT, false);
    // The ages and remaining lifetimes are measured from T, and a time beyond the
    // single-precision range (which reads as infinite) would make them infinite.
    refuse_not_a_number(TIME_PROMPT, static_cast<double>(model.T));
    refuse_unless(std::isfinite(model.T), TIME_PROMPT,
                  "%g is outside its range: it must be a finite number, at most %g in single precision",
                  static_cast<double>(model.T), static_cast<double>(FLT_MAX));
    refuse_unless(model.initial_size >= 0 && model.initial_size <= TABLE_ENTRIES, SIZE_PROMPT,
                  "%d is outside its range: it must be from 0 to %d",
                  model.initial_size, TABLE_ENTRIES);
}
