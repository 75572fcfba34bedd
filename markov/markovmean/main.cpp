// markovmean: the mean size of a Markov branching process over S samples, on the
// 10000 grid times up to the observation time T.

#include <cmath>
#include <cstdint>

#include "../branching.h"
#include "data_file.h"
#include "dialogue.h"
#include "offspring.h"
#include "program.h"
#include "progress.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"
#include "timegrid.h"

namespace {

// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&RATE_PROMPT, &LAW_PROMPT, &TIME_PROMPT, &SIZE_PROMPT,
                                      &SAMPLES_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, AVERAGE_FILE};
constexpr Program PROGRAM{
    .name = "markovmean",
    .summary = "the mean size of a Markov branching process over many samples, on 10000 grid times",
    .family = Family::markov,
    .title = "      << Averaged continuous time branching process >>",
    .headline = Headline::grid,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = true};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    // The grid (80 KiB) is kept for the whole run outside the stack, which may be as
    // small as 256 KiB.
    static TimeGrid grid;
    double lambda = ask_real(RATE_PROMPT);
    OffspringLaw law = ask_branching_law();
    double T = ask_real(TIME_PROMPT);
    time_grid_reset(grid, T);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(RATE_PROMPT, lambda);
    refuse_unfit_law(law, LAW_PROMPT, false);
    refuse_grid_time(TIME_PROMPT, T);
    refuse_negative_size(SIZE_PROMPT, N0);
    refuse_unless(S >= 1, SAMPLES_PROMPT, "%d is outside its range: the averages divide by it, so it must be 1 or more",
                  S);
    refuse_rate_if_deaths(lambda, N0, law.p[0] > 0.0, N0 > 0);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_offspring_block(report, law, LAW_ITEM_FORMAT, LAW_MEAN_FORMAT);
    write_to(report, " Time to be observed =%4.3f\n\n", T);
    write_to(report, " Unit of time =%6.5f\n\n", grid.unit);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    random_seed(seed);
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    static const OffspringTable offspring = offspring_table(law);
    for (std::int64_t s = 1; s <= S; ++s) {
        double t = 0.0;
        std::int32_t n = N0;
        // A sample without a death holds its initial size throughout.
        std::int32_t held = N0;
        time_grid_start_sample(grid);
        bool going_on = t < T && n != 0;
        while (going_on) {
            // The clock check of next_death_time, made only where the sample ends: a
            // time that is infinite or not a number is never before T.
            t = waiting_time(static_cast<double>(n) * lambda) + t;
            going_on = t < T;
            if (!going_on && !std::isfinite(t)) [[unlikely]]
                clock_overflowed();
            held = n;
            n = size_after_death(n, offspring_variate(offspring));
            time_grid_advance(grid, t, held);
            going_on = going_on && n != 0;
        }
        say_sample(static_cast<std::int32_t>(s), held);
        progress_step(progress, static_cast<double>(s));
    }
    time_grid_write_average(grid, AVERAGE_FILE.name, N0, S);
    return end_run();
}
