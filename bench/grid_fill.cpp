// The time grid's share of one sample of markovmean: the sample's events poured into the
// 10000 cells, as time_grid_advance receives them. The events are drawn once beforehand,
// so only the fill is timed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "offspring.h"
#include "random.h"
#include "timegrid.h"

namespace {

struct GridEvent {
    double time;
    std::int32_t held; // the size before the event, poured into the cells it passes
};

// One sample of a Markov branching process with rate 1.5 and p(0) = 1/3, p(2) = 2/3,
// from 10 individuals up to the first death at or after T = 5: the dense law of
// markovmean's heavy dialogues. Samples that die out early are passed over, so that
// the events cover the whole grid.
std::vector<GridEvent> sample_events(double T)
{
    const double lambda = 1.5;
    const OffspringLaw law{{1.0 / 3.0, 0.0, 2.0 / 3.0, 0.0, 0.0}};
    random_seed(7);
    for (;;) {
        std::vector<GridEvent> events;
        double t = 0.0;
        std::int32_t n = 10;
        while (t < T && n != 0) {
            t = waiting_time(static_cast<double>(n) * lambda) + t;
            events.push_back(GridEvent{t, n});
            n = n + sample_offspring(law, uniform_variate()) - 1;
        }
        if (n != 0)
            return events;
    }
}

void grid_fill_per_sample(benchmark::State& state)
{
    const double T = 5.0;
    const std::vector<GridEvent> events = sample_events(T);
    auto grid = std::make_unique<TimeGrid>();
    time_grid_reset(*grid, T);
    for (auto _ : state) {
        time_grid_start_sample(*grid);
        for (const GridEvent& event : events)
            time_grid_advance(*grid, event.time, event.held);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["events_per_sample"] = static_cast<double>(events.size());
}
BENCHMARK(grid_fill_per_sample);

} // namespace
