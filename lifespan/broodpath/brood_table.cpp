/*
 * Carries out the events of a branching process on slots shared by an order list and two time
 * heaps. The next times are read from the heap tops, and the matching change then acts on that
 * same top individual: add_children for a childbirth, remove_dead for a death. A new slot is
 * linked into the order before it enters a heap, because ties are settled by order labels.
 */
#include "brood_table.h"

namespace {

bool is_pending(float childbirth)
{
    return childbirth < EMPTY_TIME;
}

// Links the slots into table order behind `after`; the heaps follow a fresh labelling.
void link_behind(BroodTable& table, std::int32_t after, const std::int32_t* slots, std::int32_t count)
{
    if (order_insert_after(table.order, after, slots, count)) {
        heap_take_new_labels(table.deaths, table.order);
        heap_take_new_labels(table.childbirths, table.order);
    }
}

} // namespace

void empty_brood_table(BroodTable& table, std::uint64_t label_space)
{
    order_reset(table.order, label_space);
    heap_reset(table.deaths);
    heap_reset(table.childbirths);
}

void place_individual(BroodTable& table, BroodIndividual individual)
{
    std::int32_t slot = take_slot(table.order);
    table.individuals[slot] = individual;
    link_behind(table, table.order.last, &slot, 1);
    heap_push(table.deaths, table.order, individual.death, slot);
    if (is_pending(individual.childbirth))
        heap_push(table.childbirths, table.order, individual.childbirth, slot);
}

float next_childbirth(const BroodTable& table)
{
    if (table.childbirths.size > 0)
        return heap_top_time(table.childbirths);
    // With no childbirth pending, an empty entry supplies the mark; only a full table goes on to
    // scan the marks its individuals hold, which can exceed EMPTY_TIME.
    if (table.order.size < TABLE_ENTRIES)
        return EMPTY_TIME;
    float m = EMPTY_TIME;
    std::int32_t slot = table.order.first;
    if (slot != NO_SLOT) {
        m = table.individuals[slot].childbirth;
        for (slot = table.order.next[slot]; slot != NO_SLOT; slot = table.order.next[slot])
            if (m > table.individuals[slot].childbirth)
                m = table.individuals[slot].childbirth;
    }
    return m;
}

float next_death(const BroodTable& table)
{
    return table.deaths.size == 0 ? EMPTY_TIME : heap_top_time(table.deaths);
}

void add_children(BroodTable& table, std::int32_t k, const float offsets[MAX_CHILDREN],
                  const float lifetimes[MAX_CHILDREN])
{
    if (table.childbirths.size == 0)
        return;
    OrderList& order = table.order;
    const std::int32_t parent = heap_top_slot(table.childbirths);
    const float m = heap_top_time(table.childbirths);
    heap_pop(table.childbirths);
    table.individuals[parent].childbirth = EMPTY_TIME;
    // The childbirth is already used up here. With 29999 living, 3 children would make 30002,
    // above 30001, so none is placed.
    if (k <= 0 || order.size + k > TABLE_ENTRIES)
        return;
    std::int32_t slots[MAX_CHILDREN];
    for (std::int32_t j = 0; j < k; ++j) {
        slots[j] = take_slot(order);
        // An offset of EMPTY_TIME keeps the sum at or above the mark: born at 2.5, the child holds
        // 100002.5 and is not pending.
        table.individuals[slots[j]] = BroodIndividual{m, m + offsets[j], m + lifetimes[j]};
    }
    // One call links all the children, so a fresh labelling reaches both heaps before the first
    // child is pushed.
    link_behind(table, parent, slots, k);
    for (std::int32_t j = 0; j < k; ++j) {
        const BroodIndividual& child = table.individuals[slots[j]];
        heap_push(table.deaths, order, child.death, slots[j]);
        if (is_pending(child.childbirth))
            heap_push(table.childbirths, order, child.childbirth, slots[j]);
    }
}

void remove_dead(BroodTable& table)
{
    if (table.deaths.size == 0)
        return;
    const std::int32_t slot = heap_top_slot(table.deaths);
    heap_pop(table.deaths);
    // In a run a childbirth never comes after its individual's death, so one still
    // pending falls at this very time: the search for it stays among the earliest.
    const float childbirth = table.individuals[slot].childbirth;
    if (is_pending(childbirth))
        heap_remove(table.childbirths, table.order, childbirth, slot);
    // Comes last, because the heap removal above is given the order with the slot still in it.
    order_remove(table.order, slot);
}
