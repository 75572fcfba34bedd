#include "order_list.h"

namespace {

// Appending at the end has no right neighbour to bound the gap: capping its step leaves
// room for a whole table of individuals placed one after another.
constexpr std::uint64_t APPEND_SHARE = 2 * static_cast<std::uint64_t>(TABLE_ENTRIES);

// Every individual of the list, in list order, gets the next multiple of an even step.
void relabel(OrderList& list)
{
    const std::uint64_t step = list.label_space / static_cast<std::uint64_t>(list.size + 1);
    std::uint64_t label = 0;
    for (std::int32_t slot = list.first; slot != NO_SLOT; slot = list.next[slot]) {
        label += step;
        list.label[slot] = static_cast<OrderLabel>(label);
    }
    ++list.relabellings;
}

} // namespace

void order_reset(OrderList& list, std::uint64_t label_space)
{
    list.first = NO_SLOT;
    list.last = NO_SLOT;
    list.size = 0;
    list.free_count = 0;
    list.fresh_slot = 0;
    list.label_space = label_space;
    list.relabellings = 0;
}

std::int32_t take_slot(OrderList& list)
{
    if (list.free_count > 0)
        return list.free_slots[--list.free_count];
    return list.fresh_slot++;
}

bool order_insert_after(OrderList& list, std::int32_t after, const std::int32_t* slots, std::int32_t count)
{
    if (count <= 0)
        return false;
    const std::int32_t behind = after == NO_SLOT ? list.first : list.next[after];
    const std::uint64_t low = after == NO_SLOT ? 0 : list.label[after];
    const std::uint64_t high = behind == NO_SLOT ? list.label_space : list.label[behind];
    std::uint64_t step = (high - low) / static_cast<std::uint64_t>(count + 1);
    const std::uint64_t append_step = list.label_space / APPEND_SHARE > 0 ? list.label_space / APPEND_SHARE : 1;
    if (behind == NO_SLOT && step > append_step)
        step = append_step;

    std::int32_t before = after;
    for (std::int32_t j = 0; j < count; ++j) {
        const std::int32_t slot = slots[j];
        list.previous[slot] = before;
        if (before == NO_SLOT)
            list.first = slot;
        else
            list.next[before] = slot;
        list.label[slot] = static_cast<OrderLabel>(low + step * static_cast<std::uint64_t>(j + 1));
        before = slot;
    }
    list.next[before] = behind;
    if (behind == NO_SLOT)
        list.last = before;
    else
        list.previous[behind] = before;
    list.size += count;

    // A step of 0 gave the new individuals their left neighbour's label.
    if (step != 0)
        return false;
    relabel(list);
    return true;
}

void order_remove(OrderList& list, std::int32_t slot)
{
    const std::int32_t before = list.previous[slot];
    const std::int32_t behind = list.next[slot];
    if (before == NO_SLOT)
        list.first = behind;
    else
        list.next[before] = behind;
    if (behind == NO_SLOT)
        list.last = before;
    else
        list.previous[behind] = before;
    --list.size;
    list.free_slots[list.free_count++] = slot;
}
