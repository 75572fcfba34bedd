// The individual table on small hand-made tables: which entry dies, where the offspring
// go, how the entries behind them move, and the capacity guard.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "individual_table.h"
#include "random.h"

namespace {

struct Entry {
    float birth;
    float death;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << "{" << entry.birth << ", " << entry.death << "}";
}

std::unique_ptr<IndividualTable> table_of(const std::vector<Entry>& living)
{
    auto table = std::make_unique<IndividualTable>();
    empty_table(*table);
    for (const Entry& entry : living)
        place_individual(*table, Individual{entry.birth, entry.death});
    return table;
}

// The living individuals in table order.
std::vector<Entry> living_block(const IndividualTable& table)
{
    std::vector<Entry> block;
    for (std::int32_t i = first_in_order(table); i != NO_SLOT; i = next_in_order(table, i))
        block.push_back(Entry{table.individuals[i].birth, table.individuals[i].death});
    return block;
}

// A table of `size` living individuals with distinct death times, the earliest in place
// `earliest`.
std::unique_ptr<IndividualTable> crowded_table(std::int32_t size, std::int32_t earliest)
{
    auto table = std::make_unique<IndividualTable>();
    empty_table(*table);
    for (std::int32_t i = 0; i < size; ++i)
        place_individual(*table, Individual{0.0f, i == earliest ? 0.25f : 0.5f + static_cast<float>(i) / 65536.0f});
    return table;
}

const float LIFETIMES[MAX_CHILDREN] = {0.125f, 0.25f, 0.375f, 0.5f};

TEST(IndividualTable, NextDeathIsTheEarliestOfTheLiving)
{
    struct Case {
        const char* name;
        std::vector<Entry> living;
        float expected;
    };
    const Case cases[] = {
        {"empty table", {}, 0.0f},
        {"one individual", {{0.0f, 0.7f}}, 0.7f},
        {"earliest in the middle", {{0.0f, 0.7f}, {0.0f, 0.2f}, {0.0f, 0.9f}}, 0.2f},
        {"earliest last", {{0.0f, 0.7f}, {0.0f, 0.9f}, {0.0f, 0.1f}}, 0.1f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_death(*table_of(c.living)), c.expected) << c.name;
}

TEST(IndividualTable, OffspringTakeTheParentsEntryAndTheOnesAfterIt)
{
    // Entry 1 dies at 0.25; the entries behind it carry their own birth times so that a
    // move that loses a field shows.
    const std::vector<Entry> start = {{0.0f, 0.5f}, {0.0f, 0.25f}, {0.125f, 0.75f}, {0.0625f, 0.875f}};
    struct Case {
        std::int32_t k;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {0, {{0.0f, 0.5f}, {0.125f, 0.75f}, {0.0625f, 0.875f}}},
        {1, {{0.0f, 0.5f}, {0.25f, 0.375f}, {0.125f, 0.75f}, {0.0625f, 0.875f}}},
        {2, {{0.0f, 0.5f}, {0.25f, 0.375f}, {0.25f, 0.5f}, {0.125f, 0.75f}, {0.0625f, 0.875f}}},
        {3, {{0.0f, 0.5f}, {0.25f, 0.375f}, {0.25f, 0.5f}, {0.25f, 0.625f}, {0.125f, 0.75f}, {0.0625f, 0.875f}}},
        {4,
         {{0.0f, 0.5f}, {0.25f, 0.375f}, {0.25f, 0.5f}, {0.25f, 0.625f}, {0.25f, 0.75f}, {0.125f, 0.75f},
          {0.0625f, 0.875f}}},
    };
    for (const Case& c : cases) {
        auto table = table_of(start);
        replace_by_offspring(*table, c.k, LIFETIMES);
        EXPECT_EQ(living_block(*table), c.expected) << "k = " << c.k;
    }
}

TEST(IndividualTable, TheFirstAndTheLastEntryCanDie)
{
    auto first = table_of({{0.0f, 0.125f}, {0.0f, 0.5f}, {0.0f, 0.75f}});
    replace_by_offspring(*first, 0, LIFETIMES);
    EXPECT_EQ(living_block(*first), (std::vector<Entry>{{0.0f, 0.5f}, {0.0f, 0.75f}}));

    auto last = table_of({{0.0f, 0.5f}, {0.0f, 0.75f}, {0.0f, 0.125f}});
    replace_by_offspring(*last, 2, LIFETIMES);
    EXPECT_EQ(living_block(*last),
              (std::vector<Entry>{{0.0f, 0.5f}, {0.0f, 0.75f}, {0.125f, 0.25f}, {0.125f, 0.375f}}));

    auto only = table_of({{0.0f, 0.5f}});
    replace_by_offspring(*only, 0, LIFETIMES);
    EXPECT_EQ(living_block(*only), std::vector<Entry>{});
    EXPECT_EQ(next_death(*only), 0.0f);
    // An empty table reads as if its earliest death were at 0: offspring born then.
    replace_by_offspring(*only, 2, LIFETIMES);
    EXPECT_EQ(living_block(*only), (std::vector<Entry>{{0.0f, 0.125f}, {0.0f, 0.25f}}));
}

TEST(IndividualTable, OfTwoEqualDeathsTheLowerEntryGoesFirst)
{
    auto table = table_of({{0.0f, 0.75f}, {0.0f, 0.5f}, {0.0f, 0.5f}});
    replace_by_offspring(*table, 1, LIFETIMES);
    EXPECT_EQ(living_block(*table), (std::vector<Entry>{{0.0f, 0.75f}, {0.5f, 0.625f}, {0.0f, 0.5f}}));
    // The other death at the same time is next.
    EXPECT_EQ(next_death(*table), 0.5f);
    replace_by_offspring(*table, 0, LIFETIMES);
    EXPECT_EQ(living_block(*table), (std::vector<Entry>{{0.0f, 0.75f}, {0.5f, 0.625f}}));
}

TEST(IndividualTable, AnEventThatWouldLeaveMoreThan30000LivingChangesNothing)
{
    struct Case {
        std::int32_t living;
        std::int32_t k;
        bool applied;
    };
    const Case cases[] = {
        {LIVING_LIMIT, 2, false},
        {LIVING_LIMIT, 4, false},
        {LIVING_LIMIT, 1, true},
        {LIVING_LIMIT, 0, true},
        {LIVING_LIMIT - 1, 2, true},
        {LIVING_LIMIT - 3, 4, true},
        {LIVING_LIMIT - 2, 4, false},
        // Only a start fills the table; a full table refuses even a single offspring.
        {TABLE_ENTRIES, 1, false},
    };
    const std::int32_t earliest = 17;
    for (const Case& c : cases) {
        auto table = crowded_table(c.living, earliest);
        const std::vector<Entry> before = living_block(*table);
        replace_by_offspring(*table, c.k, LIFETIMES);
        std::vector<Entry> block = living_block(*table);
        ASSERT_EQ(static_cast<std::int32_t>(block.size()), c.applied ? c.living - 1 + c.k : c.living)
            << c.living << " living, k = " << c.k;
        if (!c.applied) {
            EXPECT_EQ(block, before) << c.living << " living, k = " << c.k;
            EXPECT_EQ(next_death(*table), 0.25f) << c.living << " living, k = " << c.k;
            continue;
        }
        // The individuals behind the parent moved by k - 1, the last one included.
        EXPECT_EQ(block.back(), before.back()) << c.living << " living, k = " << c.k;
        if (c.k >= 1) {
            EXPECT_EQ(block[earliest].birth, 0.25f) << c.living << " living, k = " << c.k;
        }
        EXPECT_EQ(block[earliest + c.k], before[earliest + 1]) << c.living << " living, k = " << c.k;
    }
}

TEST(IndividualTable, AFullTableCanLoseAnIndividual)
{
    // Only a start fills the table; a death without offspring is the one event it takes.
    auto table = crowded_table(TABLE_ENTRIES, 5);
    std::vector<Entry> expected = living_block(*table);
    expected.erase(expected.begin() + 5);
    replace_by_offspring(*table, 0, LIFETIMES);
    EXPECT_EQ(living_block(*table), expected);
    EXPECT_EQ(next_death(*table), 0.5f);
}

TEST(IndividualTable, InitialIndividualsAreBornAtZeroAndDrawTheirLifetimesInEntryOrder)
{
    auto table = std::make_unique<IndividualTable>();
    empty_table(*table);
    random_seed(1);
    place_initial_individuals(*table, 3, 1.0f);
    // With a = 1 a lifetime is the uniform variate itself: 1 - r/32768 for the raw
    // values 41, 18467, 6334 that seed 1 yields.
    EXPECT_EQ(living_block(*table), (std::vector<Entry>{{0.0f, 1.0f - 41.0f / 32768.0f},
                                                        {0.0f, 1.0f - 18467.0f / 32768.0f},
                                                        {0.0f, 1.0f - 6334.0f / 32768.0f}}));
}

} // namespace
