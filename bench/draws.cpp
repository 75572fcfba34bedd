// Events per second of the draws that make up each model's step: the exponential waiting
// time of every continuous-time model, the offspring number of the branching models, the
// birth-or-death choice of the birth-death models and the power-law lifetime of the
// age-dependent models.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "offspring.h"
#include "random.h"

namespace {

constexpr std::int32_t SEED = 7;

void waiting_time_draw(benchmark::State& state)
{
    random_seed(SEED);
    // n = 1000 individuals with rate 1.5 each.
    const double R = 1000.0 * 1.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(waiting_time(R));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(waiting_time_draw);

// The same waiting time with the logarithm taken at each draw, as the table replaces it.
void waiting_time_with_logarithm(benchmark::State& state)
{
    random_seed(SEED);
    const double R = 1000.0 * 1.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(-std::log(uniform_variate()) / R);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(waiting_time_with_logarithm);

void offspring_draw(benchmark::State& state)
{
    random_seed(SEED);
    // The law of markovpath's heavy dialogue: p(0) = 0.25, p(2) = 0.5, p(3) = 0.25.
    const OffspringLaw law{{0.25, 0.0, 0.5, 0.25, 0.0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(sample_offspring(law, uniform_variate()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(offspring_draw);

// The same law read from its table of the 32768 raw values, as the programs draw it.
void offspring_draw_from_table(benchmark::State& state)
{
    random_seed(SEED);
    const OffspringTable table = offspring_table(OffspringLaw{{0.25, 0.0, 0.5, 0.25, 0.0}});
    for (auto _ : state)
        benchmark::DoNotOptimize(offspring_variate(table));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(offspring_draw_from_table);

void birth_or_death_choice(benchmark::State& state)
{
    random_seed(SEED);
    // A birth with probability lambda / (lambda + mu), for lambda = 1 and mu = 0.5.
    const double p = 1.0 / 1.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(uniform_variate() < p);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(birth_or_death_choice);

void birth_or_death_from_table(benchmark::State& state)
{
    random_seed(SEED);
    const BirthOrDeathTable table = birth_or_death_table(1.0 / 1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(birth_or_death(table));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(birth_or_death_from_table);

// The argument is the exponent a: 1 in every heavy dialogue, 3 for a power 1/3.
void lifetime_draw(benchmark::State& state)
{
    random_seed(SEED);
    const float a = static_cast<float>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(lifetime_variate(a));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(lifetime_draw)->Arg(1)->Arg(3);

// The same lifetimes read from the run's table of the 32768 raw values.
void lifetime_draw_from_table(benchmark::State& state)
{
    random_seed(SEED);
    static LifetimeLaw law;
    law = lifetime_law(static_cast<float>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lifetime_variate(law));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(lifetime_draw_from_table)->Arg(1)->Arg(3);

} // namespace
