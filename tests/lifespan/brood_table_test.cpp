// The brood table on small hand-made tables: which childbirth and which death come
// next, where the children go, how the entries behind them move, and the capacity guard.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "brood_table.h"

namespace {

struct Entry {
    float birth;
    float childbirth;
    float death;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << "{" << entry.birth << ", " << entry.childbirth << ", " << entry.death << "}";
}

constexpr float NONE = EMPTY_TIME;

std::unique_ptr<BroodTable> table_of(const std::vector<Entry>& living)
{
    auto table = std::make_unique<BroodTable>();
    empty_brood_table(*table);
    for (const Entry& entry : living)
        place_individual(*table, BroodIndividual{entry.birth, entry.childbirth, entry.death});
    return table;
}

// The living individuals in table order.
std::vector<Entry> living_block(const BroodTable& table)
{
    std::vector<Entry> block;
    for (std::int32_t i = first_in_order(table); i != NO_SLOT; i = next_in_order(table, i)) {
        const BroodIndividual& e = table.individuals[i];
        block.push_back(Entry{e.birth, e.childbirth, e.death});
    }
    return block;
}

// `size` living individuals without childbirth and with distinct deaths, but for the one
// in place `parent`, which gives birth at 0.25, and the one in place `earliest`, which
// dies at 0.125.
std::unique_ptr<BroodTable> crowded_table(std::int32_t size, std::int32_t parent, std::int32_t earliest = -1)
{
    auto table = std::make_unique<BroodTable>();
    empty_brood_table(*table);
    for (std::int32_t i = 0; i < size; ++i)
        place_individual(*table, BroodIndividual{0.0f, i == parent ? 0.25f : NONE,
                                                 i == earliest ? 0.125f : 0.5f + static_cast<float>(i) / 65536.0f});
    return table;
}

const float OFFSETS[MAX_CHILDREN] = {0.25f, NONE, 0.375f, 0.1875f};
const float LIFETIMES[MAX_CHILDREN] = {0.5f, 0.125f, 0.625f, 0.75f};

// Entry 1 and entry 3 both give birth at 0.25; the lower entry is the parent.
const std::vector<Entry> FAMILY = {
    {0.0f, NONE, 0.75f}, {0.0f, 0.25f, 0.875f}, {0.0625f, 0.5f, 0.625f}, {0.125f, 0.25f, 0.9375f}};

TEST(BroodTable, TheNextChildbirthAndDeathAreTheSmallestOverTheWholeTable)
{
    auto table = table_of(FAMILY);
    EXPECT_EQ(next_childbirth(*table), 0.25f);
    EXPECT_EQ(next_death(*table), 0.625f);
    // Without a pending childbirth the empty entries make EMPTY_TIME the next one, so a
    // death always comes first.
    auto barren = table_of({{0.0f, NONE, 0.5f}, {0.25f, 0.25f + NONE, 0.75f}});
    EXPECT_EQ(next_childbirth(*barren), EMPTY_TIME);
    EXPECT_EQ(next_death(*barren), 0.5f);
    // An empty table is all empty entries.
    auto empty = table_of({});
    EXPECT_EQ(next_childbirth(*empty), EMPTY_TIME);
    EXPECT_EQ(next_death(*empty), EMPTY_TIME);
    // A full table has no empty entry: without a pending childbirth the smallest of its
    // marks is the next childbirth, here that of children born at 0.5 and 0.25.
    auto full = std::make_unique<BroodTable>();
    empty_brood_table(*full);
    for (std::int32_t i = 0; i < TABLE_ENTRIES; ++i) {
        float birth = i == 7 ? 0.25f : 0.5f;
        place_individual(*full, BroodIndividual{birth, birth + NONE, 0.75f});
    }
    EXPECT_EQ(next_childbirth(*full), 0.25f + NONE);
    EXPECT_GT(0.25f + NONE, NONE);
    // Once an entry is empty again, it stands for the next childbirth.
    remove_dead(*full);
    EXPECT_EQ(next_childbirth(*full), EMPTY_TIME);
}

TEST(BroodTable, ChildrenFollowTheirParentAndTheEntriesBehindMoveUp)
{
    struct Case {
        std::int32_t k;
        std::vector<Entry> expected;
    };
    // Child j is born at 0.25 with childbirth 0.25 + OFFSETS[j] and death
    // 0.25 + LIFETIMES[j]; the second child has no childbirth.
    const Entry parent_after = {0.0f, NONE, 0.875f};
    const Entry child[] = {{0.25f, 0.5f, 0.75f},
                           {0.25f, 0.25f + NONE, 0.375f},
                           {0.25f, 0.625f, 0.875f},
                           {0.25f, 0.4375f, 1.0f}};
    const Case cases[] = {
        {0, {FAMILY[0], parent_after, FAMILY[2], FAMILY[3]}},
        {1, {FAMILY[0], parent_after, child[0], FAMILY[2], FAMILY[3]}},
        {2, {FAMILY[0], parent_after, child[0], child[1], FAMILY[2], FAMILY[3]}},
        {4, {FAMILY[0], parent_after, child[0], child[1], child[2], child[3], FAMILY[2], FAMILY[3]}},
    };
    for (const Case& c : cases) {
        auto table = table_of(FAMILY);
        add_children(*table, c.k, OFFSETS, LIFETIMES);
        EXPECT_EQ(living_block(*table), c.expected) << "k = " << c.k;
    }
}

TEST(BroodTable, TheChildrenOfTheLastEntryNeedNoRoom)
{
    auto table = table_of({{0.0f, NONE, 0.75f}, {0.0f, 0.25f, 0.875f}});
    add_children(*table, 2, OFFSETS, LIFETIMES);
    EXPECT_EQ(living_block(*table), (std::vector<Entry>{{0.0f, NONE, 0.75f},
                                                        {0.0f, NONE, 0.875f},
                                                        {0.25f, 0.5f, 0.75f},
                                                        {0.25f, 0.25f + NONE, 0.375f}}));
}

TEST(BroodTable, TheFirstOfTheEarliestDeathsLeavesAndTheEntriesBehindMoveDown)
{
    auto table = table_of({{0.0f, NONE, 0.75f}, {0.0f, 0.5f, 0.25f}, {0.125f, 0.375f, 0.25f}, {0.0625f, NONE, 0.5f}});
    remove_dead(*table);
    EXPECT_EQ(living_block(*table),
              (std::vector<Entry>{{0.0f, NONE, 0.75f}, {0.125f, 0.375f, 0.25f}, {0.0625f, NONE, 0.5f}}));
    remove_dead(*table);
    EXPECT_EQ(living_block(*table), (std::vector<Entry>{{0.0f, NONE, 0.75f}, {0.0625f, NONE, 0.5f}}));

    auto only = table_of({{0.0f, NONE, 0.5f}});
    remove_dead(*only);
    EXPECT_EQ(living_block(*only), std::vector<Entry>{});
}

TEST(BroodTable, ChildrenThatWouldLeaveMoreThan30001LivingAreLeftOut)
{
    struct Case {
        std::int32_t living;
        std::int32_t k;
        bool added;
    };
    const Case cases[] = {
        {LIVING_LIMIT, 1, true}, // fills the table
        {LIVING_LIMIT, 2, false},
        {LIVING_LIMIT, 4, false},
        {LIVING_LIMIT - 3, 4, true},
        {LIVING_LIMIT - 2, 4, false},
        {TABLE_ENTRIES, 1, false},
    };
    const std::int32_t parent = 9;
    for (const Case& c : cases) {
        auto table = crowded_table(c.living, parent);
        std::vector<Entry> before = living_block(*table);
        add_children(*table, c.k, OFFSETS, LIFETIMES);
        std::vector<Entry> block = living_block(*table);
        // The parent's childbirth is used up whether or not its children fit.
        EXPECT_EQ(block[parent].childbirth, EMPTY_TIME) << c.living << " living, k = " << c.k;
        before[parent].childbirth = EMPTY_TIME;
        if (!c.added) {
            EXPECT_EQ(block, before) << c.living << " living, k = " << c.k;
            EXPECT_EQ(next_childbirth(*table), EMPTY_TIME) << c.living << " living, k = " << c.k;
            continue;
        }
        ASSERT_EQ(static_cast<std::int32_t>(block.size()), c.living + c.k) << c.living << " living, k = " << c.k;
        EXPECT_EQ(block[parent + 1], (Entry{0.25f, 0.5f, 0.75f})) << c.living << " living, k = " << c.k;
        EXPECT_EQ(block[parent + 1 + c.k], before[parent + 1]);
        EXPECT_EQ(block.back(), before.back());
        // The earliest childbirth of the children is the next one.
        float earliest = EMPTY_TIME;
        for (std::int32_t j = 0; j < c.k; ++j)
            earliest = std::min(earliest, 0.25f + OFFSETS[j]);
        EXPECT_EQ(next_childbirth(*table), earliest) << c.living << " living, k = " << c.k;
    }
}

TEST(BroodTable, AFullTableCanLoseAnIndividual)
{
    auto table = crowded_table(TABLE_ENTRIES, 0, 3);
    std::vector<Entry> expected = living_block(*table);
    expected.erase(expected.begin() + 3);
    remove_dead(*table);
    EXPECT_EQ(living_block(*table), expected);
    EXPECT_EQ(next_death(*table), 0.5f);
}

TEST(BroodTable, ADeathTakesAPendingChildbirthWithIt)
{
    // Entry 1 dies at the time of its own childbirth, which is then never carried out;
    // entry 2's childbirth at the same time remains.
    auto table = table_of({{0.0f, NONE, 0.75f}, {0.0f, 0.25f, 0.25f}, {0.0f, 0.25f, 0.5f}});
    remove_dead(*table);
    EXPECT_EQ(living_block(*table), (std::vector<Entry>{{0.0f, NONE, 0.75f}, {0.0f, 0.25f, 0.5f}}));
    add_children(*table, 1, OFFSETS, LIFETIMES);
    EXPECT_EQ(living_block(*table),
              (std::vector<Entry>{{0.0f, NONE, 0.75f}, {0.0f, NONE, 0.5f}, {0.25f, 0.5f, 0.75f}}));
    EXPECT_EQ(next_childbirth(*table), 0.5f);
}

} // namespace
