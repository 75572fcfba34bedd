// Jumps per second written to a path file by path_jump_lines (two lines each), in each
// format the path programs use.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "data_file.h"
#include "path_jumps.h"
#include "run_transaction.h"

namespace {

// Jumps about this far apart: yulepath's heavy dialogue has 23 million jumps in 14
// time units.
constexpr double JUMP_SPACING = 6.1e-7;

// The lines go to /dev/null, which a run writes directly (it cannot be replaced by a
// renamed file), so the benchmark measures the formatting and the buffered writes alone.
template <typename Size>
void path_lines(benchmark::State& state, const char* format, Size first_size, Size step)
{
    static DataFile file = open_file("/dev/null");
    double t = 0.0;
    Size n = first_size;
    for (auto _ : state) {
        t = t + JUMP_SPACING;
        path_jump_lines(file, format, t, n, n + step);
        n = n + step;
    }
    state.SetItemsProcessed(state.iterations());
}

// yulepath, gainlosspath, logisticpath and markovpath.
BENCHMARK_CAPTURE(path_lines, sizes_5_3f, "%5.3f\t %10d\n", std::int32_t{1000}, std::int32_t{1});
// outbreakpath.
BENCHMARK_CAPTURE(path_lines, sizes_10_8f, "%10.8lf\t %10d\n", std::int32_t{1000}, std::int32_t{1});
// markovscaled: sizes divided by their expected growth and the initial size, near 1.
BENCHMARK_CAPTURE(path_lines, scaled_sizes_f, "%f\t %f\n", 0.987654321, 1.0e-7);

} // namespace
