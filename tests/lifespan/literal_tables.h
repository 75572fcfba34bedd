#pragma once
// The two tables as the programs first held them: fixed arrays in placement order,
// scanned from the lowest entry at every event, with every later entry moved when an
// individual dies or gets children. They are the reference that the fast tables are
// compared with; their entries are the fast tables' Individual and BroodIndividual.

#include <cstdint>

#include "age_model.h"
#include "brood_table.h"
#include "individual_table.h"

namespace literal {

// The birth of an empty entry; it is never read.
constexpr float EMPTY_BIRTH = 100000.0f;

// Living individuals fill entries 0..n-1 without gaps; every later entry is empty
// (death 0). The end of the living block is not stored: it is the first entry from 1 on
// whose death is not greater than 0.
struct IndividualTable {
    Individual entries[TABLE_ENTRIES];
};

inline bool is_living(const Individual& entry)
{
    return entry.death > 0.0f;
}

void empty_table(IndividualTable& table);
void place_initial_individuals(IndividualTable& table, std::int32_t size, float a);
float next_death(const IndividualTable& table);
void replace_by_offspring(IndividualTable& table, std::int32_t k, const float lifetimes[MAX_CHILDREN]);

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
float next_childbirth(const BroodTable& table);
float next_death(const BroodTable& table);
void add_children(BroodTable& table, std::int32_t k, const float offsets[MAX_CHILDREN],
                  const float lifetimes[MAX_CHILDREN]);
void remove_dead(BroodTable& table);

} // namespace literal
