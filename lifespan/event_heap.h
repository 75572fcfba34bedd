#pragma once
// The pending events of one kind (deaths, or childbirths) of a table: a heap, with four
// children a node, whose top is the earliest time and, among equal times, the individual
// that comes first in table order. That is the individual a scan from the lowest entry
// that only gives way to a strictly smaller time would pick.
//
// Each event is one 64-bit key: the bits of its time above the order label of its
// individual. The times are positive single-precision values (never NaN), whose bit
// patterns grow with their values, so the keys order the events by time and then by
// table order, and equal times have equal bits.

#include <cstdint>

#include "age_model.h"
#include "library_gaps.h"
#include "order_list.h"

struct EventHeap {
    std::uint64_t keys[TABLE_ENTRIES];
    std::int32_t slots[TABLE_ENTRIES]; // the individual of each key
    std::int32_t size;
};

void heap_reset(EventHeap& heap);

// Adds the slot's event; the slot must be in the order list and have no event in the
// heap.
void heap_push(EventHeap& heap, const OrderList& order, float time, std::int32_t slot);

// Takes the slot's event at that time out; it must be in the heap. It is found by a
// search that only enters the part of the heap holding events up to its own, which
// stays small while the event is among the earliest.
void heap_remove(EventHeap& heap, const OrderList& order, float time, std::int32_t slot);

// Takes the earliest event out.
void heap_pop(EventHeap& heap);

// The earliest event gives way to the given one, for a slot in the order list and
// without another event in the heap.
void heap_replace_top(EventHeap& heap, const OrderList& order, float time, std::int32_t slot);

// After a fresh labelling of the order list: every key takes its individual's new
// label. Their order, and so the heap, stays as it was.
void heap_take_new_labels(EventHeap& heap, const OrderList& order);

// The earliest event's time and individual; the heap must not be empty.
inline float heap_top_time(const EventHeap& heap)
{
    return gaps::bit_cast<float>(static_cast<std::uint32_t>(heap.keys[0] >> 32));
}

inline std::int32_t heap_top_slot(const EventHeap& heap)
{
    return heap.slots[0];
}
