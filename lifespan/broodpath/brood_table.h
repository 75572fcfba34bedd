#pragma once
// Every living individual of the general branching process with its birth, its pending
// childbirth and its death. The individuals keep their order of placement: the initial
// ones in the order drawn, the children of a childbirth right behind their parent in
// the order drawn. Of equal times the one earlier in this order comes first, which
// decides ties and the line order of the final files.
//
// The order is kept as a list of the living with order labels, the deaths and the
// pending childbirths as two heaps ordered by time and then by order label, so that an
// event costs O(log n) while it picks the very individual that a scan of the table from
// its lowest entry would.

#include <cstdint>

#include "age_model.h"
#include "event_heap.h"
#include "order_list.h"

// Marks absent childbirths, and stands for the times of empty entries: the next death
// of an empty table, and the next childbirth when none is pending. It only works as a
// mark while every time of the run stays below it.
constexpr float EMPTY_TIME = 100000.0f;

struct BroodIndividual {
    float birth;
    float childbirth; // at least EMPTY_TIME when no childbirth is pending
    float death;      // below EMPTY_TIME for every living individual
};

// At most TABLE_ENTRIES individuals, each in a slot of its own. `order` and `deaths`
// hold every one of them, `childbirths` those whose childbirth is pending.
struct BroodTable {
    BroodIndividual individuals[TABLE_ENTRIES];
    OrderList order;
    EventHeap deaths;
    EventHeap childbirths;
};

// No individual. A smaller label space is for tests that want the list labelled afresh
// often; it must be greater than the number of individuals the table will hold.
void empty_brood_table(BroodTable& table, std::uint64_t label_space = FULL_LABEL_SPACE);

// The individual becomes the last in table order. Its death must lie below EMPTY_TIME,
// and the table must hold fewer than TABLE_ENTRIES individuals.
void place_individual(BroodTable& table, BroodIndividual individual);

// The smallest pending childbirth, and the smallest death. Empty entries take part with
// EMPTY_TIME; a full table has none, and without a pending childbirth its next
// childbirth is the smallest of the marks its individuals hold.
float next_childbirth(const BroodTable& table);
float next_death(const BroodTable& table);

// The first living individual with the earliest childbirth bears k children (0..4),
// born at that time; child j has its childbirth offsets[j] and its death lifetimes[j]
// after its birth. The parent's childbirth is used up in every case, also when the
// children would lift the table above TABLE_ENTRIES and are left out. It is carried out
// only while a childbirth is pending, and on an empty table it changes nothing.
void add_children(BroodTable& table, std::int32_t k, const float offsets[MAX_CHILDREN],
                  const float lifetimes[MAX_CHILDREN]);

// The first living individual with the earliest death leaves the table, its pending
// childbirth with it.
void remove_dead(BroodTable& table);

// The living individuals in table order, for the final files: slots, NO_SLOT after the
// last.
inline std::int32_t first_in_order(const BroodTable& table)
{
    return table.order.first;
}

inline std::int32_t next_in_order(const BroodTable& table, std::int32_t slot)
{
    return table.order.next[slot];
}
