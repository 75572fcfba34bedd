#pragma once
// Every living individual of the general branching process with its birth, its pending
// childbirth and its death. Entries keep their order of placement: the initial
// individuals in the order drawn, the children of a childbirth right behind their parent
// in the order drawn. The scans take the lowest entry among equal times, which is what
// decides ties and the line order of the final files.

#include <cstdint>

#include "age_model.h"

// Fills empty entries and marks absent childbirths. It only works as a mark while every
// time of the run stays below it.
constexpr float EMPTY_TIME = 100000.0f;

struct BroodIndividual {
    float birth;
    float childbirth; // at least EMPTY_TIME when no childbirth is pending
    float death;      // below EMPTY_TIME for every living individual
};

// Living individuals fill entries 0..n-1 without gaps; every later entry holds
// EMPTY_TIME in all three fields.
struct BroodTable {
    BroodIndividual entries[TABLE_ENTRIES];
};

inline bool is_living(const BroodIndividual& entry)
{
    return entry.death < EMPTY_TIME;
}

void empty_brood_table(BroodTable& table);

// The smallest pending childbirth, and the smallest death, over the whole table: empty
// entries take part with EMPTY_TIME.
float next_childbirth(const BroodTable& table);
float next_death(const BroodTable& table);

// The first living individual with the earliest childbirth bears k children (0..4),
// born at that time; child j has its childbirth offsets[j] and its death lifetimes[j]
// after its birth. The parent's childbirth is used up in every case, also when the
// children would lift the living block above TABLE_ENTRIES and are left out.
void add_children(BroodTable& table, std::int32_t k, const float offsets[MAX_CHILDREN],
                  const float lifetimes[MAX_CHILDREN]);

// The first living individual with the earliest death leaves the table; every entry
// behind it moves down by one.
void remove_dead(BroodTable& table);
