// The brood table on small hand-made tables: which childbirth and which death come
// next, where the children go, how the entries behind them move, and the capacity guard.

#include <gtest/gtest.h>

#include <cstring>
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
    for (std::size_t i = 0; i < living.size(); ++i)
        table->entries[i] = BroodIndividual{living[i].birth, living[i].childbirth, living[i].death};
    return table;
}

// The living block, and a check that every entry after it is empty.
std::vector<Entry> living_block(const BroodTable& table)
{
    std::vector<Entry> block;
    std::int32_t i = 0;
    for (; i < TABLE_ENTRIES && table.entries[i].death < EMPTY_TIME; ++i)
        block.push_back(Entry{table.entries[i].birth, table.entries[i].childbirth, table.entries[i].death});
    for (std::int32_t j = i; j < TABLE_ENTRIES; ++j) {
        const BroodIndividual& e = table.entries[j];
        bool empty = e.birth == EMPTY_TIME && e.childbirth == EMPTY_TIME && e.death == EMPTY_TIME;
        EXPECT_TRUE(empty) << "entry " << j << " after the living block";
        if (!empty)
            break;
    }
    return block;
}

// `size` living individuals without childbirth and with distinct deaths, but for entry
// `parent`, which gives birth at 0.25.
std::unique_ptr<BroodTable> crowded_table(std::int32_t size, std::int32_t parent)
{
    auto table = std::make_unique<BroodTable>();
    empty_brood_table(*table);
    for (std::int32_t i = 0; i < size; ++i)
        table->entries[i] = BroodIndividual{0.0f, NONE, 0.5f + static_cast<float>(i) / 65536.0f};
    table->entries[parent].childbirth = 0.25f;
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
        auto before = std::make_unique<BroodTable>(*table);
        add_children(*table, c.k, OFFSETS, LIFETIMES);
        // The parent's childbirth is used up whether or not its children fit.
        EXPECT_EQ(table->entries[parent].childbirth, EMPTY_TIME) << c.living << " living, k = " << c.k;
        before->entries[parent].childbirth = EMPTY_TIME;
        std::vector<Entry> block = living_block(*table);
        if (!c.added) {
            EXPECT_EQ(std::memcmp(table.get(), before.get(), sizeof(BroodTable)), 0)
                << c.living << " living, k = " << c.k;
            continue;
        }
        ASSERT_EQ(static_cast<std::int32_t>(block.size()), c.living + c.k) << c.living << " living, k = " << c.k;
        EXPECT_EQ(block[parent + 1], (Entry{0.25f, 0.5f, 0.75f})) << c.living << " living, k = " << c.k;
        EXPECT_EQ(block[parent + 1 + c.k].death, before->entries[parent + 1].death);
        EXPECT_EQ(block.back().death, before->entries[c.living - 1].death);
    }
}

TEST(BroodTable, ADeathEmptiesTheLastEntryOfAFullTable)
{
    // A full table has no empty entry to move down into the last living position.
    auto table = crowded_table(TABLE_ENTRIES, 0);
    table->entries[3].death = 0.125f;
    float last = table->entries[TABLE_ENTRIES - 1].death;
    remove_dead(*table);
    std::vector<Entry> block = living_block(*table);
    ASSERT_EQ(static_cast<std::int32_t>(block.size()), LIVING_LIMIT);
    EXPECT_EQ(block.back().death, last);
    EXPECT_EQ(block[3].death, 0.5f + 4.0f / 65536.0f);
}

} // namespace
