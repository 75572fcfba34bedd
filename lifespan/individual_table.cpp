/*
 * Keeps the living individuals, their table order and their pending deaths in step. A newcomer
 * takes a slot, is linked into the order list and only then enters the heap, because its key
 * contains the label that linking gives it. A death takes the slot at the heap's top and either
 * frees it or hands it to the first offspring.
 */
#include "individual_table.h"

#include "random.h"

namespace {

// Links the slots into table order behind `after`; the heap follows a fresh labelling.
void link_behind(IndividualTable& table, std::int32_t after, const std::int32_t* slots, std::int32_t count)
{
    if (order_insert_after(table.order, after, slots, count))
        heap_take_new_labels(table.deaths, table.order);
}

} // namespace

void empty_table(IndividualTable& table, std::uint64_t label_space)
{
    order_reset(table.order, label_space);
    heap_reset(table.deaths);
}

void place_individual(IndividualTable& table, Individual individual)
{
    std::int32_t slot = take_slot(table.order);
    table.individuals[slot] = individual;
    // On an empty list `last` is NO_SLOT, which links the slot at the front.
    link_behind(table, table.order.last, &slot, 1);
    heap_push(table.deaths, table.order, individual.death, slot);
}

void place_initial_individuals(IndividualTable& table, std::int32_t size, float a)
{
    for (std::int32_t i = 0; i < size; ++i)
        place_individual(table, Individual{0.0f, lifetime_variate(a)});
}

float next_death(const IndividualTable& table)
{
    return table.deaths.size == 0 ? 0.0f : heap_top_time(table.deaths);
}

void replace_by_offspring(IndividualTable& table, std::int32_t k, const float lifetimes[MAX_CHILDREN])
{
    OrderList& order = table.order;
    if (order.size == 0) {
        for (std::int32_t j = 0; j < k; ++j)
            place_individual(table, Individual{0.0f, 0.0f + lifetimes[j]});
        return;
    }
    const std::int32_t parent = heap_top_slot(table.deaths);
    const float m = heap_top_time(table.deaths);
    // The dying individual is taken off first: at exactly LIVING_LIMIT alive, k = 1 still goes
    // through, while k = 2 returns with the parent left in place.
    if (order.size - 1 + k > LIVING_LIMIT)
        return;
    if (k == 0) {
        heap_pop(table.deaths);
        order_remove(order, parent);
        return;
    }
    // The first offspring takes the parent's slot and so its place in table order; the
    // others follow it.
    table.individuals[parent] = Individual{m, m + lifetimes[0]};
    // The parent's slot keeps its label, so only the time in the key changes.
    heap_replace_top(table.deaths, order, table.individuals[parent].death, parent);
    std::int32_t slots[MAX_CHILDREN - 1];
    for (std::int32_t j = 1; j < k; ++j) {
        slots[j - 1] = take_slot(order);
        table.individuals[slots[j - 1]] = Individual{m, m + lifetimes[j]};
    }
    // With k = 1 the count is 0 and nothing is linked.
    link_behind(table, parent, slots, k - 1);
    for (std::int32_t j = 0; j < k - 1; ++j)
        heap_push(table.deaths, order, table.individuals[slots[j]].death, slots[j]);
}
