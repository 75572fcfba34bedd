// Events per second of the age-dependent tables with about 1000, 10000 and 30000 living
// individuals (the argument): finding the next event and carrying it out.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "brood_table.h"
#include "individual_table.h"
#include "random.h"

namespace {

constexpr std::int32_t SEED = 7;
constexpr float A = 1.0f;
// The heavy dialogues observe up to time 100. Past it the table starts afresh, outside
// the timing, before single precision grows too coarse for the lifetimes and most death
// times become equal.
constexpr float RESTART_TIME = 100.0f;

void individual_table_events(benchmark::State& state)
{
    const auto living = static_cast<std::int32_t>(state.range(0));
    auto table = std::make_unique<IndividualTable>();
    random_seed(SEED);
    empty_table(*table);
    place_initial_individuals(*table, living, A);
    // Offspring numbers 0, 1, 2, 1 in turn: every kind of replacement, the entries behind
    // moving down, staying and moving up, while the size stays at living or one below.
    const std::int32_t offspring[4] = {0, 1, 2, 1};
    float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int64_t event = 0;
    for (auto _ : state) {
        float t = next_death(*table);
        std::int32_t k = offspring[event % 4];
        for (std::int32_t j = 0; j < k; ++j)
            lifetimes[j] = lifetime_variate(A);
        replace_by_offspring(*table, k, lifetimes);
        ++event;
        // Only at the end of a round of four, where the size is back at living.
        if (t > RESTART_TIME && event % 4 == 0) {
            state.PauseTiming();
            empty_table(*table);
            place_initial_individuals(*table, living, A);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(individual_table_events)->Arg(1000)->Arg(10000)->Arg(30000);

// `living` individuals born at 0, each with a childbirth at 0.3 of its lifetime.
void place_brood(BroodTable& table, std::int32_t living)
{
    empty_brood_table(table);
    for (std::int32_t i = 0; i < living; ++i) {
        float death = lifetime_variate(A);
        place_individual(table, BroodIndividual{0.0f, 0.3f * death, death});
    }
}

// broodpath's event loop with the number of children chosen to hold the size near
// living: two below it, none at or above it. The earlier of the next childbirth and the
// next death is carried out, as in the program.
void brood_table_events(benchmark::State& state)
{
    const auto living = static_cast<std::int32_t>(state.range(0));
    auto table = std::make_unique<BroodTable>();
    random_seed(SEED);
    place_brood(*table, living);
    std::int32_t n = living;
    float offsets[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
    float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        float c = next_childbirth(*table);
        float d = next_death(*table);
        if (d <= c) {
            remove_dead(*table);
            n = n - 1;
        } else {
            std::int32_t k = n < living ? 2 : 0;
            for (std::int32_t j = 0; j < k; ++j) {
                lifetimes[j] = lifetime_variate(A);
                offsets[j] = static_cast<float>(0.15 + 0.3 * uniform_variate());
                if (offsets[j] > lifetimes[j])
                    offsets[j] = EMPTY_TIME;
            }
            add_children(*table, k, offsets, lifetimes);
            n = n + k;
        }
        if (n == 0) {
            state.SkipWithError("the brood died out");
            break;
        }
        if (c > RESTART_TIME && d > RESTART_TIME) {
            state.PauseTiming();
            place_brood(*table, living);
            n = living;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["living"] = static_cast<double>(n);
}
BENCHMARK(brood_table_events)->Arg(1000)->Arg(10000)->Arg(30000);

} // namespace
