#include "literal_tables.h"

#include "random.h"

namespace literal {

namespace {

constexpr std::int32_t LAST_ENTRY = TABLE_ENTRIES - 1;

// Entry 0 is the first candidate without a test. Every stored time is positive, so the
// scan reads the whole table, empty entries included.
float smallest(const BroodTable& table, float BroodIndividual::*field)
{
    float m = table.entries[0].*field;
    for (std::int32_t i = 1; i <= LAST_ENTRY && table.entries[i].*field > 0.0f; ++i)
        if (m > table.entries[i].*field)
            m = table.entries[i].*field;
    return m;
}

} // namespace

void empty_table(IndividualTable& table)
{
    for (Individual& entry : table.entries)
        entry = Individual{EMPTY_BIRTH, 0.0f};
}

void place_initial_individuals(IndividualTable& table, std::int32_t size, float a)
{
    for (std::int32_t i = 0; i < size; ++i)
        table.entries[i] = Individual{0.0f, lifetime_variate(a)};
}

float next_death(const IndividualTable& table)
{
    // Entry 0 is the first candidate even when it is empty, so an empty table gives 0.
    float m = table.entries[0].death;
    for (std::int32_t i = 1; i <= LAST_ENTRY && is_living(table.entries[i]); ++i)
        if (m > table.entries[i].death)
            m = table.entries[i].death;
    return m;
}

void replace_by_offspring(IndividualTable& table, std::int32_t k, const float lifetimes[MAX_CHILDREN])
{
    Individual* entries = table.entries;
    float m = entries[0].death;
    std::int32_t d = 0;
    std::int32_t e = 1;
    for (; e <= LAST_ENTRY && is_living(entries[e]); ++e)
        if (m > entries[e].death) {
            m = entries[e].death;
            d = e;
        }
    // e living before the event, e - 1 + k after it.
    if (e >= LIVING_LIMIT + 2 - k)
        return;
    if (k >= 2) {
        // From the top down, so that nothing is overwritten before it has moved; the
        // first empty entry moves along and still ends the block.
        for (std::int32_t i = e; i >= d + 1; --i)
            entries[i + k - 1] = entries[i];
    }
    for (std::int32_t j = 0; j < k; ++j)
        entries[d + j] = Individual{m, m + lifetimes[j]};
    if (k == 0) {
        // Everything behind the dead individual moves down by one; the first empty entry
        // follows into the last living position. A full table has no empty entry to
        // follow, so its last entry is emptied instead.
        std::int32_t i = d;
        for (; i < LAST_ENTRY && is_living(entries[i]); ++i)
            entries[i] = entries[i + 1];
        if (i == LAST_ENTRY && is_living(entries[i]))
            entries[i] = Individual{EMPTY_BIRTH, 0.0f};
    }
}

void empty_brood_table(BroodTable& table)
{
    for (BroodIndividual& entry : table.entries)
        entry = BroodIndividual{EMPTY_TIME, EMPTY_TIME, EMPTY_TIME};
}

float next_childbirth(const BroodTable& table)
{
    return smallest(table, &BroodIndividual::childbirth);
}

float next_death(const BroodTable& table)
{
    return smallest(table, &BroodIndividual::death);
}

void add_children(BroodTable& table, std::int32_t k, const float offsets[MAX_CHILDREN],
                  const float lifetimes[MAX_CHILDREN])
{
    BroodIndividual* entries = table.entries;
    float m = entries[0].childbirth;
    std::int32_t p = 0;
    std::int32_t e = 1;
    for (; e <= LAST_ENTRY && is_living(entries[e]); ++e)
        if (m > entries[e].childbirth) {
            m = entries[e].childbirth;
            p = e;
        }
    entries[p].childbirth = EMPTY_TIME;
    // e living before the childbirth, e + k after it.
    if (k <= 0 || e >= TABLE_ENTRIES + 1 - k)
        return;
    // From the top down, so that nothing is overwritten before it has moved.
    for (std::int32_t i = e; i >= p + 2; --i)
        entries[i - 1 + k] = entries[i - 1];
    for (std::int32_t j = 1; j <= k; ++j)
        entries[p + j] = BroodIndividual{m, m + offsets[j - 1], m + lifetimes[j - 1]};
}

void remove_dead(BroodTable& table)
{
    BroodIndividual* entries = table.entries;
    float m = entries[0].death;
    std::int32_t p = 0;
    for (std::int32_t i = 1; i <= LAST_ENTRY && is_living(entries[i]); ++i)
        if (m > entries[i].death) {
            m = entries[i].death;
            p = i;
        }
    // The first empty entry follows into the last living position. A full table has no
    // empty entry to follow, so its last entry is emptied instead.
    std::int32_t i = p;
    for (; i < LAST_ENTRY && is_living(entries[i]); ++i)
        entries[i] = entries[i + 1];
    if (i == LAST_ENTRY && is_living(entries[i]))
        entries[i] = BroodIndividual{EMPTY_TIME, EMPTY_TIME, EMPTY_TIME};
}

} // namespace literal
