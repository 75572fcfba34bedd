#pragma once
// The living individuals of a table in table order: a doubly linked list over slots,
// each slot carrying an order label that grows along the list. Two individuals compare
// in table order by their labels alone, in constant time, which is how a heap of event
// times settles a tie the way a scan from the lowest entry would. Children take labels
// between their neighbours; when a gap holds too few labels, the whole list is labelled
// afresh in list order, which keeps every comparison the heaps rely on.
//
// The list also hands out the slots: a slot is in use from take_slot until
// order_remove gives it back, so a table of TABLE_ENTRIES slots never runs out while it
// holds at most TABLE_ENTRIES individuals.

#include <cstdint>

#include "age_model.h"

constexpr std::int32_t NO_SLOT = -1;

// A label fits in 32 bits, so that a heap can hold it beside an event time in one
// 64-bit key.
using OrderLabel = std::uint32_t;

// Labels lie strictly between 0 and the label space. The whole 32-bit range leaves gaps
// of about 2^17 between 30001 evenly labelled individuals: a family line uses up a gap
// only after several generations, and a fresh labelling costs a walk of the list.
constexpr std::uint64_t FULL_LABEL_SPACE = std::uint64_t{1} << 32;

struct OrderList {
    OrderLabel label[TABLE_ENTRIES];
    std::int32_t next[TABLE_ENTRIES];
    std::int32_t previous[TABLE_ENTRIES];
    std::int32_t first;
    std::int32_t last;
    std::int32_t size;
    // Slots given back, reused before the never-used ones from fresh_slot on.
    std::int32_t free_slots[TABLE_ENTRIES];
    std::int32_t free_count;
    std::int32_t fresh_slot;
    std::uint64_t label_space;
    // How often the whole list was labelled afresh.
    std::int64_t relabellings;
};

// An empty list. label_space must be greater than the largest size the list will reach,
// so that a fresh labelling always has a label for everyone.
void order_reset(OrderList& list, std::uint64_t label_space);

// A slot that is not in the list, to be linked by order_insert_after.
std::int32_t take_slot(OrderList& list);

// Links slots[0..count) in this order right behind `after`, or at the front when after
// is NO_SLOT. True when the whole list had to be labelled afresh for them: the order of
// the labels is kept, their values change.
[[nodiscard]] bool order_insert_after(OrderList& list, std::int32_t after, const std::int32_t* slots,
                                      std::int32_t count);

// Unlinks the slot and gives it back.
void order_remove(OrderList& list, std::int32_t slot);
