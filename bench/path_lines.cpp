// Jumps per second written to a path file by path_jump_lines (two lines each), in each
// format the path programs use. The file lives in a scratch folder and is started afresh
// every 2^20 jumps, outside the timing, so that it stays at some tens of megabytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "files.h"

namespace {

constexpr std::int64_t JUMPS_PER_FILE = std::int64_t{1} << 20;
// Jumps about this far apart: yulepath's heavy dialogue has 23 million jumps in 14
// time units.
constexpr double JUMP_SPACING = 6.1e-7;

struct ScratchPath {
    std::string folder;
    std::string name;
    DataFile file;
};

ScratchPath open_scratch_path()
{
    char folder[] = "/tmp/path-lines-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    ScratchPath scratch{folder, std::string(folder) + "/samplex.dat", DataFile{nullptr, nullptr}};
    return scratch;
}

void remove_scratch_path(ScratchPath& scratch)
{
    unlink(scratch.name.c_str());
    rmdir(scratch.folder.c_str());
}

template <typename Size>
void path_lines(benchmark::State& state, const char* format, Size first_size, Size step)
{
    ScratchPath scratch = open_scratch_path();
    scratch.file = open_file(scratch.name.c_str());
    double t = 0.0;
    Size n = first_size;
    std::int64_t jumps = 0;
    for (auto _ : state) {
        t = t + JUMP_SPACING;
        path_jump_lines(scratch.file, format, t, n, n + step);
        n = n + step;
        if (++jumps % JUMPS_PER_FILE == 0) {
            state.PauseTiming();
            close_file(scratch.file);
            scratch.file = open_file(scratch.name.c_str());
            state.ResumeTiming();
        }
    }
    close_file(scratch.file);
    remove_scratch_path(scratch);
    state.SetItemsProcessed(state.iterations());
}

// yulepath, gainlosspath, logisticpath and markovpath.
BENCHMARK_CAPTURE(path_lines, sizes_5_3f, "%5.3f\t %10d\n", std::int32_t{1000}, std::int32_t{1});
// outbreakpath.
BENCHMARK_CAPTURE(path_lines, sizes_10_8f, "%10.8lf\t %10d\n", std::int32_t{1000}, std::int32_t{1});
// markovscaled: sizes divided by their expected growth and the initial size, near 1.
BENCHMARK_CAPTURE(path_lines, scaled_sizes_f, "%f\t %f\n", 0.987654321, 1.0e-7);

} // namespace
