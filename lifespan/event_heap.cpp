#include "event_heap.h"

namespace {

std::uint64_t key_of(const OrderList& order, float time, std::int32_t slot)
{
    return static_cast<std::uint64_t>(gaps::bit_cast<std::uint32_t>(time)) << 32 | order.label[slot];
}

void put(EventHeap& heap, std::int32_t i, std::uint64_t key, std::int32_t slot)
{
    heap.keys[i] = key;
    heap.slots[i] = slot;
}

// Four children a node: half the levels of a binary heap, and the four keys to compare
// lie side by side.
constexpr std::int32_t ARITY = 4;

std::int32_t parent_of(std::int32_t i)
{
    return (i - 1) / ARITY;
}

std::int32_t first_child_of(std::int32_t i)
{
    return ARITY * i + 1;
}

// The key belongs at or above the hole at position i, but not above `top`.
void sift_up(EventHeap& heap, std::int32_t top, std::int32_t i, std::uint64_t key, std::int32_t slot)
{
    while (i > top) {
        std::int32_t parent = parent_of(i);
        if (!(key < heap.keys[parent]))
            break;
        put(heap, i, heap.keys[parent], heap.slots[parent]);
        i = parent;
    }
    put(heap, i, key, slot);
}

// The earliest of the children from `first` on. With all four present the choice is
// made without a branch: which child wins is as good as random.
std::int32_t earliest_child(const EventHeap& heap, std::int32_t first)
{
    const std::uint64_t* keys = heap.keys + first;
    if (first + ARITY <= heap.size) {
        std::int32_t a = keys[1] < keys[0];
        std::int32_t b = 2 + (keys[3] < keys[2]);
        std::int32_t b_wins = -static_cast<std::int32_t>(keys[b] < keys[a]);
        return first + (a ^ ((a ^ b) & b_wins));
    }
    std::int32_t earliest = 0;
    for (std::int32_t c = 1; first + c < heap.size; ++c)
        if (keys[c] < keys[earliest])
            earliest = c;
    return first + earliest;
}

// The key fills the hole at position i, somewhere in the subtree below it. The hole first
// sinks to the bottom along the earliest children, and the key then rises from there: a
// key that belongs deep, as most do, is compared with few others on its way.
void fill_hole(EventHeap& heap, std::int32_t i, std::uint64_t key, std::int32_t slot)
{
    const std::int32_t start = i;
    for (std::int32_t first = first_child_of(i); first < heap.size; first = first_child_of(i)) {
        std::int32_t child = earliest_child(heap, first);
        put(heap, i, heap.keys[child], heap.slots[child]);
        i = child;
    }
    sift_up(heap, start, i, key, slot);
}

// The position of the key in the subtree at i, or -1; subtrees whose root comes after
// the key cannot hold it.
std::int32_t find(const EventHeap& heap, std::int32_t i, std::uint64_t key)
{
    if (i >= heap.size || key < heap.keys[i])
        return -1;
    if (heap.keys[i] == key)
        return i;
    for (std::int32_t c = first_child_of(i); c < first_child_of(i) + ARITY; ++c) {
        std::int32_t found = find(heap, c, key);
        if (found >= 0)
            return found;
    }
    return -1;
}

} // namespace

void heap_reset(EventHeap& heap)
{
    heap.size = 0;
}

void heap_push(EventHeap& heap, const OrderList& order, float time, std::int32_t slot)
{
    ++heap.size;
    sift_up(heap, 0, heap.size - 1, key_of(order, time, slot), slot);
}

void heap_remove(EventHeap& heap, const OrderList& order, float time, std::int32_t slot)
{
    std::int32_t i = find(heap, 0, key_of(order, time, slot));
    if (i < 0)
        return;
    --heap.size;
    if (i == heap.size)
        return;
    // The last key fills the hole, moving up or down to where it belongs.
    std::uint64_t key = heap.keys[heap.size];
    std::int32_t moved = heap.slots[heap.size];
    if (i > 0 && key < heap.keys[parent_of(i)])
        sift_up(heap, 0, i, key, moved);
    else
        fill_hole(heap, i, key, moved);
}

void heap_pop(EventHeap& heap)
{
    --heap.size;
    if (heap.size > 0)
        fill_hole(heap, 0, heap.keys[heap.size], heap.slots[heap.size]);
}

void heap_replace_top(EventHeap& heap, const OrderList& order, float time, std::int32_t slot)
{
    fill_hole(heap, 0, key_of(order, time, slot), slot);
}

void heap_take_new_labels(EventHeap& heap, const OrderList& order)
{
    for (std::int32_t i = 0; i < heap.size; ++i)
        heap.keys[i] = (heap.keys[i] >> 32) << 32 | order.label[heap.slots[i]];
}
