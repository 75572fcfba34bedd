#pragma once
// Every living individual of an age-dependent branching process with its birth and
// death time. The table is not ordered by time: entries keep the order in which they
// were placed, and the earliest death is found by a linear scan in which the lowest
// entry wins a tie. That order decides which of two equal deaths comes first and the
// line order of the final files, so any faster structure must reproduce it.

#include <cstdint>

#include "age_model.h"

// The birth of an empty entry; it is never read.
constexpr float EMPTY_BIRTH = 100000.0f;

struct Individual {
    float birth;
    float death; // greater than 0 for every living individual, 0 for an empty entry
};

// Living individuals fill entries 0..n-1 without gaps; every later entry is empty. The
// end of the living block is not stored: it is the first entry from 1 on whose death is
// not greater than 0.
struct IndividualTable {
    Individual entries[TABLE_ENTRIES];
};

inline bool is_living(const Individual& entry)
{
    return entry.death > 0.0f;
}

// Every entry empty.
void empty_table(IndividualTable& table);

// Entries 0..size-1 are born at 0 and draw their lifetimes in entry order, one uniform
// variate each. The table must be empty and size at most TABLE_ENTRIES.
void place_initial_individuals(IndividualTable& table, std::int32_t size, float a);

// The earliest death time among the living; 0 on an empty table.
float next_death(const IndividualTable& table);

// The first living individual with the earliest death dies and is replaced by k
// offspring (0..4), born at its death and dying after the first k of `lifetimes`. An
// event that would leave more than LIVING_LIMIT living individuals changes nothing, so
// only a start with TABLE_ENTRIES individuals ever fills the table.
void replace_by_offspring(IndividualTable& table, std::int32_t k, const float lifetimes[MAX_CHILDREN]);
