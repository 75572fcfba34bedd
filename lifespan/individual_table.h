#pragma once
// Every living individual of an age-dependent branching process with its birth and
// death time. The individuals keep the order in which they were placed: the initial
// ones in the order their lifetimes were drawn, and the offspring of a dead individual
// in its place, in the order theirs were drawn. That order decides which of two equal
// deaths comes first (the one earlier in that order) and the line order of the final
// files.
//
// The order is kept as a list of the living with order labels, and the deaths as a heap
// ordered by time and then by order label, so that an event costs O(log n) while it
// picks the very individual that a scan of the table from its lowest entry would.

#include <cstdint>

#include "age_model.h"
#include "event_heap.h"
#include "order_list.h"

struct Individual {
    float birth;
    float death; // greater than 0 for every living individual
};

// At most TABLE_ENTRIES individuals, each in a slot of its own; `order` and `deaths`
// hold every one of them.
struct IndividualTable {
    Individual individuals[TABLE_ENTRIES];
    OrderList order;
    EventHeap deaths;
};

// No individual. A smaller label space is for tests that want the list labelled afresh
// often; it must be greater than the number of individuals the table will hold.
void empty_table(IndividualTable& table, std::uint64_t label_space = FULL_LABEL_SPACE);

// The individual becomes the last in table order. Its death must be greater than 0, and
// the table must hold fewer than TABLE_ENTRIES individuals.
void place_individual(IndividualTable& table, Individual individual);

// size individuals born at 0, which draw their lifetimes in table order, one uniform
// variate each. The table must be empty and size at most TABLE_ENTRIES.
void place_initial_individuals(IndividualTable& table, std::int32_t size, float a);

// The earliest death time among the living; 0 on an empty table.
float next_death(const IndividualTable& table);

// The first living individual with the earliest death dies and is replaced by k
// offspring (0..4), born at its death and dying after the first k of `lifetimes`. An
// event that would leave more than LIVING_LIMIT living individuals changes nothing, so
// only a start with TABLE_ENTRIES individuals ever fills the table. On an empty table
// the offspring are born at 0, as if the earliest death were at 0.
void replace_by_offspring(IndividualTable& table, std::int32_t k, const float lifetimes[MAX_CHILDREN]);

// The living individuals in table order, for the final files: slots, NO_SLOT after the
// last.
inline std::int32_t first_in_order(const IndividualTable& table)
{
    return table.order.first;
}

inline std::int32_t next_in_order(const IndividualTable& table, std::int32_t slot)
{
    return table.order.next[slot];
}
