// The fast tables against the literal ones they replace: both are driven through the
// same long random event sequences, and every answer (next death, next childbirth) and
// the listing of the living in table order must agree bit for bit. The sequences are
// built to hit what the order labels and the heaps must get right: many equal times
// (coarse time steps, and a clock so large that adding a lifetime often changes
// nothing), births of 0 to 4, label spaces small enough to force fresh labellings, and
// tables at and around the capacity guards. A mismatch prints the case, its seed and
// run, and the last operations with their exact values: the failing input.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "brood_table.h"
#include "individual_table.h"
#include "literal_tables.h"
#include "random.h"

namespace {

// The pieces one after another, single-precision values exactly (in hexadecimal), so
// that a logged operation replays.
template <typename... Pieces>
std::string text(const Pieces&... pieces)
{
    std::ostringstream out;
    out << std::hexfloat;
    (out << ... << pieces);
    return out.str();
}

bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The last operations of a run, for the report of a mismatch.
class OperationLog {
public:
    void add(std::string operation)
    {
        if (last_.size() == KEPT)
            last_.pop_front();
        last_.push_back(std::move(operation));
        ++count_;
    }

    std::string report() const
    {
        std::ostringstream out;
        out << "after " << count_ << " operations; the last ones:\n";
        for (const std::string& operation : last_)
            out << "  " << operation << "\n";
        return out.str();
    }

private:
    static constexpr std::size_t KEPT = 16;
    std::deque<std::string> last_;
    std::int64_t count_ = 0;
};

// Times on a grid of 1/grain, so that equal times are frequent: the values
// step/grain for step in 1..grain.
float grid_time(std::mt19937& rng, std::int32_t grain)
{
    std::uniform_int_distribution<std::int32_t> step(1, grain);
    return static_cast<float>(step(rng)) / static_cast<float>(grain);
}

// k for the next event: 0 to 4 while the table is below its target size, and then
// mostly 0 or 1 so that it hovers there.
std::int32_t draw_k(std::mt19937& rng, std::int32_t living, std::int32_t target)
{
    std::uniform_int_distribution<std::int32_t> any(0, MAX_CHILDREN);
    std::uniform_int_distribution<std::int32_t> few(0, 1);
    return living < target ? any(rng) : (any(rng) == 0 ? any(rng) : few(rng));
}

// The initial individuals a report shows; the case's seed replays the others.
constexpr std::int32_t SHOWN_INDIVIDUALS = 16;

// ---------------------------------------------------------------------------------
// The individual table.

struct IndividualCase {
    const char* name;
    std::uint32_t seed;
    std::int32_t runs;
    std::int32_t initial_min, initial_max;
    std::int32_t target;    // the size the table hovers around
    std::int32_t steps;     // events a run
    std::int32_t grain;     // lifetimes are multiples of 1/grain
    float clock;            // the initial individuals die after this
    std::uint64_t label_space;
    std::int32_t listing_every; // compare the whole listing every this many steps
};

// Empty when both tables list the same individuals in the same order, else where they
// part. The walk allocates nothing, so that it can follow every event.
std::string compare_listings(const literal::IndividualTable& reference, const IndividualTable& fast)
{
    std::int32_t i = 0;
    std::int32_t slot = first_in_order(fast);
    for (; i < TABLE_ENTRIES && literal::is_living(reference.entries[i]) && slot != NO_SLOT;
         ++i, slot = next_in_order(fast, slot)) {
        const Individual& e = reference.entries[i];
        const Individual& a = fast.individuals[slot];
        if (!same(e.birth, a.birth) || !same(e.death, a.death))
            return text("individual ", i, ": literal {", e.birth, ", ", e.death, "}, fast {", a.birth, ", ", a.death,
                        "}");
    }
    if (slot != NO_SLOT || (i < TABLE_ENTRIES && literal::is_living(reference.entries[i])))
        return text("the listings part after ", i, " individuals: the ",
                    slot != NO_SLOT ? "fast" : "literal", " table lists more");
    return "";
}

// The first difference in one run of the case, or an empty string.
std::string run_individual_case(const IndividualCase& c, std::mt19937& rng, literal::IndividualTable& reference,
                                IndividualTable& fast, std::int64_t& relabellings)
{
    OperationLog log;
    literal::empty_table(reference);
    empty_table(fast, c.label_space);
    std::uniform_int_distribution<std::int32_t> initial(c.initial_min, c.initial_max);
    const std::int32_t size = initial(rng);
    std::string placed = text("placed ", size, " individuals born at 0, dying at");
    for (std::int32_t i = 0; i < size; ++i) {
        Individual individual{0.0f, c.clock + grid_time(rng, c.grain)};
        reference.entries[i] = individual;
        place_individual(fast, individual);
        if (i < SHOWN_INDIVIDUALS)
            placed += text(" ", individual.death);
    }
    log.add(placed + (size > SHOWN_INDIVIDUALS ? " ..." : ""));
    std::string difference = compare_listings(reference, fast);
    if (!difference.empty())
        return text(difference, "\n", log.report());

    std::int32_t living = size;
    for (std::int32_t step = 1; step <= c.steps; ++step) {
        float expected = literal::next_death(reference);
        float actual = next_death(fast);
        if (!same(expected, actual))
            return text("next_death: literal ", expected, ", fast ", actual, "\n", log.report());

        std::int32_t k = draw_k(rng, living, c.target);
        float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::string operation = text("replace_by_offspring k = ", k, " at ", expected, ":");
        for (std::int32_t j = 0; j < k; ++j) {
            lifetimes[j] = grid_time(rng, c.grain);
            operation += text(" ", lifetimes[j]);
        }
        log.add(operation);
        literal::replace_by_offspring(reference, k, lifetimes);
        replace_by_offspring(fast, k, lifetimes);
        living = fast.order.size;

        if (step % c.listing_every == 0 || step == c.steps) {
            difference = compare_listings(reference, fast);
            if (!difference.empty())
                return text(difference, "\n", log.report());
        }
    }
    relabellings += fast.order.relabellings;
    return "";
}

const IndividualCase INDIVIDUAL_CASES[] = {
    // Small tables, lifetimes on a grid of 1/8: most deaths share their time with others.
    {"small tables, many equal deaths", 11, 40, 0, 12, 24, 3000, 8, 0.0f, FULL_LABEL_SPACE, 1},
    // A label space of 256 for some 30 living: fresh labellings all the time.
    {"small label space", 12, 40, 1, 12, 30, 3000, 16, 0.0f, 256, 1},
    // From 2^21 on a float steps by 0.25, so lifetimes of 1/64 often leave the death time
    // where the parent's was, and every offspring ties with its parent's siblings.
    {"a clock that hardly moves", 13, 20, 1, 20, 60, 3000, 64, 2097152.0f, FULL_LABEL_SPACE, 1},
    // Extinction and the offspring of an empty table.
    {"dying out", 14, 200, 0, 3, 2, 60, 4, 0.0f, FULL_LABEL_SPACE, 1},
    // A few thousand living, fine times, checked less often.
    {"a few thousand living", 15, 2, 1000, 3000, 4000, 8000, 1 << 20, 0.0f, FULL_LABEL_SPACE, 500},
    // Against the guard: the table hovers at the limit of 30000 living and refuses the
    // events that would pass it; a label space barely above the table forces fresh
    // labellings there too.
    {"at the capacity guard", 16, 2, LIVING_LIMIT - 8, LIVING_LIMIT, LIVING_LIMIT + 10, 300, 32, 0.0f,
     FULL_LABEL_SPACE, 25},
    {"at the guard with a small label space", 17, 1, LIVING_LIMIT - 4, LIVING_LIMIT, LIVING_LIMIT + 10, 150, 32,
     0.0f, TABLE_ENTRIES + 8, 25},
    // Only a start fills the table: it refuses every event but a death without offspring.
    {"a full table", 18, 1, TABLE_ENTRIES, TABLE_ENTRIES, TABLE_ENTRIES + 10, 100, 32, 0.0f, FULL_LABEL_SPACE, 10},
};

TEST(TableDifferential, TheIndividualTableAnswersAsTheLiteralOne)
{
    auto reference = std::make_unique<literal::IndividualTable>();
    auto fast = std::make_unique<IndividualTable>();
    for (const IndividualCase& c : INDIVIDUAL_CASES) {
        std::mt19937 rng(c.seed);
        std::int64_t relabellings = 0;
        for (std::int32_t run = 1; run <= c.runs; ++run) {
            std::string difference = run_individual_case(c, rng, *reference, *fast, relabellings);
            ASSERT_EQ(difference, "") << "case \"" << c.name << "\" (seed " << c.seed << "), run " << run;
        }
        if (c.label_space != FULL_LABEL_SPACE) {
            EXPECT_GT(relabellings, 0) << "case \"" << c.name << "\" never labelled its table afresh";
        }
    }
}

TEST(TableDifferential, InitialIndividualsDrawTheSameLifetimes)
{
    auto reference = std::make_unique<literal::IndividualTable>();
    auto fast = std::make_unique<IndividualTable>();
    for (float a : {0.1f, 1.0f, 7.5f}) {
        for (std::int32_t size : {0, 1, 5000, TABLE_ENTRIES}) {
            literal::empty_table(*reference);
            empty_table(*fast);
            random_seed(size + 3);
            literal::place_initial_individuals(*reference, size, a);
            random_seed(size + 3);
            place_initial_individuals(*fast, size, a);
            EXPECT_EQ(compare_listings(*reference, *fast), "") << "a = " << a << ", " << size;
            EXPECT_TRUE(same(literal::next_death(*reference), next_death(*fast))) << "a = " << a << ", " << size;
        }
    }
}

// ---------------------------------------------------------------------------------
// The brood table.

struct BroodCase {
    const char* name;
    std::uint32_t seed;
    std::int32_t runs;
    std::int32_t initial_min, initial_max;
    std::int32_t target;
    std::int32_t steps;
    std::int32_t grain;
    std::uint64_t label_space;
    std::int32_t listing_every;
    // Out of 8 events, how many are a death whatever comes first: the dying individual's
    // pending childbirth then sits anywhere in its heap.
    std::int32_t early_deaths;
};

std::string compare_listings(const literal::BroodTable& reference, const BroodTable& fast)
{
    std::int32_t i = 0;
    std::int32_t slot = first_in_order(fast);
    for (; i < TABLE_ENTRIES && literal::is_living(reference.entries[i]) && slot != NO_SLOT;
         ++i, slot = next_in_order(fast, slot)) {
        const BroodIndividual& e = reference.entries[i];
        const BroodIndividual& a = fast.individuals[slot];
        if (!same(e.birth, a.birth) || !same(e.childbirth, a.childbirth) || !same(e.death, a.death))
            return text("individual ", i, ": literal {", e.birth, ", ", e.childbirth, ", ", e.death, "}, fast {",
                        a.birth, ", ", a.childbirth, ", ", a.death, "}");
    }
    if (slot != NO_SLOT || (i < TABLE_ENTRIES && literal::is_living(reference.entries[i])))
        return text("the listings part after ", i, " individuals: the ",
                    slot != NO_SLOT ? "fast" : "literal", " table lists more");
    return "";
}

// A childbirth at `birth` plus an offset of at most the lifetime, on the time grid, or
// none (the mark the programs use).
float draw_childbirth(std::mt19937& rng, std::int32_t grain, float birth, float lifetime)
{
    std::uniform_int_distribution<std::int32_t> kind(0, 3);
    if (kind(rng) == 0)
        return birth + EMPTY_TIME;
    float offset = grid_time(rng, grain);
    return offset > lifetime ? birth + EMPTY_TIME : birth + offset;
}

std::string run_brood_case(const BroodCase& c, std::mt19937& rng, literal::BroodTable& reference, BroodTable& fast,
                           std::int64_t& relabellings)
{
    OperationLog log;
    literal::empty_brood_table(reference);
    empty_brood_table(fast, c.label_space);
    std::uniform_int_distribution<std::int32_t> initial(c.initial_min, c.initial_max);
    const std::int32_t size = initial(rng);
    std::string placed = text("placed ", size, " individuals born at 0 {childbirth, death}:");
    for (std::int32_t i = 0; i < size; ++i) {
        // Deaths after 1 and childbirths up to 1, so that the childbirths of the start
        // come first, even in a crowded table.
        float death = 1.0f + grid_time(rng, c.grain);
        float childbirth = draw_childbirth(rng, c.grain, 0.0f, death);
        // An initial individual without childbirth holds the mark itself.
        BroodIndividual individual{0.0f, childbirth >= EMPTY_TIME ? EMPTY_TIME : childbirth, death};
        reference.entries[i] = individual;
        place_individual(fast, individual);
        if (i < SHOWN_INDIVIDUALS)
            placed += text(" {", individual.childbirth, ", ", individual.death, "}");
    }
    log.add(placed + (size > SHOWN_INDIVIDUALS ? " ..." : ""));
    std::string difference = compare_listings(reference, fast);
    if (!difference.empty())
        return text(difference, "\n", log.report());

    std::uniform_int_distribution<std::int32_t> eighth(0, 7);
    for (std::int32_t step = 1; step <= c.steps; ++step) {
        float expected_c = literal::next_childbirth(reference);
        float actual_c = next_childbirth(fast);
        if (!same(expected_c, actual_c))
            return text("next_childbirth: literal ", expected_c, ", fast ", actual_c, "\n", log.report());
        float expected_d = literal::next_death(reference);
        float actual_d = next_death(fast);
        if (!same(expected_d, actual_d))
            return text("next_death: literal ", expected_d, ", fast ", actual_d, "\n", log.report());

        // The programs' rule: the death when it is not later than the childbirth. The
        // childbirth is only carried out while one is pending.
        bool death = expected_d <= expected_c || eighth(rng) < c.early_deaths;
        if (expected_c >= EMPTY_TIME)
            death = true;
        if (death) {
            log.add(text("remove_dead at ", expected_d));
            literal::remove_dead(reference);
            remove_dead(fast);
        } else {
            std::int32_t k = draw_k(rng, fast.order.size, c.target);
            float offsets[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
            float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
            std::string operation = text("add_children k = ", k, " at ", expected_c, ":");
            for (std::int32_t j = 0; j < k; ++j) {
                lifetimes[j] = grid_time(rng, c.grain);
                float childbirth = draw_childbirth(rng, c.grain, 0.0f, lifetimes[j]);
                offsets[j] = childbirth >= EMPTY_TIME ? EMPTY_TIME : childbirth;
                operation += text(" {", offsets[j], ", ", lifetimes[j], "}");
            }
            log.add(operation);
            literal::add_children(reference, k, offsets, lifetimes);
            add_children(fast, k, offsets, lifetimes);
        }

        if (step % c.listing_every == 0 || step == c.steps) {
            difference = compare_listings(reference, fast);
            if (!difference.empty())
                return text(difference, "\n", log.report());
        }
    }
    relabellings += fast.order.relabellings;
    return "";
}

// Every literal search reads all 30001 entries, so the runs are short.
const BroodCase BROOD_CASES[] = {
    {"small tables, many equal times", 21, 12, 1, 12, 24, 400, 8, FULL_LABEL_SPACE, 1, 0},
    {"deaths ahead of their turn", 22, 12, 1, 12, 24, 400, 8, FULL_LABEL_SPACE, 1, 3},
    {"small label space", 23, 12, 1, 12, 30, 400, 16, 256, 1, 1},
    {"dying out", 24, 40, 0, 3, 2, 25, 4, FULL_LABEL_SPACE, 1, 1},
    {"a few thousand living", 25, 1, 1000, 3000, 4000, 1500, 1 << 16, FULL_LABEL_SPACE, 300, 1},
    // Childbirths that fill the table to 30001, refused ones past it, and deaths from a
    // full table, whose next childbirth is then the smallest of its marks.
    {"at the capacity guard", 26, 2, TABLE_ENTRIES - 10, TABLE_ENTRIES, TABLE_ENTRIES + 10, 120, 32,
     FULL_LABEL_SPACE, 20, 2},
    {"at the guard with a small label space", 27, 1, TABLE_ENTRIES - 40, TABLE_ENTRIES - 30, TABLE_ENTRIES + 10, 150,
     32, TABLE_ENTRIES + 8, 20, 2},
};

TEST(TableDifferential, TheBroodTableAnswersAsTheLiteralOne)
{
    auto reference = std::make_unique<literal::BroodTable>();
    auto fast = std::make_unique<BroodTable>();
    for (const BroodCase& c : BROOD_CASES) {
        std::mt19937 rng(c.seed);
        std::int64_t relabellings = 0;
        for (std::int32_t run = 1; run <= c.runs; ++run) {
            std::string difference = run_brood_case(c, rng, *reference, *fast, relabellings);
            ASSERT_EQ(difference, "") << "case \"" << c.name << "\" (seed " << c.seed << "), run " << run;
        }
        if (c.label_space != FULL_LABEL_SPACE) {
            EXPECT_GT(relabellings, 0) << "case \"" << c.name << "\" never labelled its table afresh";
        }
    }
}

} // namespace
