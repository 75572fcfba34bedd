// lifespanmean: many samples of the age-dependent branching process from one initial
// size. Each sample carries out deaths, each replacing the individual by 0 to 4
// offspring, up to the first death at or after the observation time T. The size each
// sample held at T goes to the console and "distx.dat"; the sizes at 10000 grid times,
// averaged over the samples, go to "averagex.dat".

#include <cstdint>

#include "age_model.h"
#include "data_file.h"
#include "dialogue.h"
#include "failure.h"
#include "individual_table.h"
#include "offspring.h"
#include "program.h"
#include "progress.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"
#include "timegrid.h"

namespace {

constexpr Prompt SAMPLES_BELOW_10000_PROMPT{" Samples(<10000) = ", AnswerKind::integer, '\0', "S"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&EXPONENT_PROMPT, &LAW_PROMPT, &TIME_PROMPT, &SIZE_PROMPT,
                                      &SAMPLES_BELOW_10000_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, SIZES_FILE, AVERAGE_FILE};
constexpr Program PROGRAM{
    .name = "lifespanmean",
    .summary = "the mean size of an age-dependent branching process over many samples, on 10000 grid times",
    .family = Family::lifespan,
    .title = " << Averaged age-dependent branching process with Type I,II, or III life times >>",
    .subtitle = "  < Distributions of the process >",
    .headline = Headline::grid,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = true};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    AgeDependentModel model = ask_age_dependent_model();
    // The grid, the lifetime law and the offspring table (a quarter of a megabyte) are
    // kept for the whole run outside the stack, which may be as small as 256 KiB.
    static TimeGrid grid;
    time_grid_reset(grid, static_cast<double>(model.T));
    std::int32_t S = ask_integer(SAMPLES_BELOW_10000_PROMPT);
    std::int32_t seed = ask_seed();
    refuse_unfit_model(model);
    refuse_grid_time(TIME_PROMPT, static_cast<double>(model.T));
    refuse_unless(S > 0, SAMPLES_BELOW_10000_PROMPT, "%d is outside its range: it must be a positive integer", S);
    const float a = model.a;
    const double T = static_cast<double>(model.T);
    const std::int32_t N0 = model.initial_size;

    DataFile report = open_report(PROGRAM);
    write_to(report, " %s = %4.2f\n\n", EXPONENT_PROMPT.report_label, static_cast<double>(a));
    write_to(report, " Mean life time = %4.2f\n\n", mean_lifetime(a));
    write_offspring_block(report, model.law, " p(%d)=%3.3f  ", " Mean offspring number = %4.3f\n\n");
    write_to(report, " Time to be observed = %4.2f\n\n", T);
    write_to(report, " Unit of time = %6.5f\n\n", grid.unit);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile dist = open_file(SIZES_FILE);
    random_seed(seed);
    static const LifetimeLaw lifetime = lifetime_law(a);
    static const OffspringTable offspring = offspring_table(model.law);
    // About a megabyte, more than a small stack (a thread's, 1 MiB) holds: kept for the
    // whole run outside the stack.
    static IndividualTable table;
    // Samples that ended at the size limit before T, and the earliest time one did.
    std::int32_t limited = 0;
    double first_limit_time = T;
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    for (std::int64_t s = 1; s <= S; ++s) {
        empty_table(table);
        place_initial_individuals(table, N0, a);
        float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::int32_t n = N0;
        // A sample in which no death is carried out held its initial size throughout.
        std::int32_t recorded = N0;
        double t = 0.0;
        time_grid_start_sample(grid);
        // T is tested after the death is carried out, so the first death at or after T
        // still happens: it closes the grid with the size held at T, and its own change
        // of size is not recorded.
        while (t < T && n != 0 && n <= LIVING_LIMIT) {
            t = static_cast<double>(next_death(table));
            std::int32_t k = offspring_variate(offspring);
            for (std::int32_t j = 0; j < k; ++j)
                lifetimes[j] = lifetime_variate(lifetime);
            recorded = n;
            // Bounded: at most LIVING_LIMIT + MAX_CHILDREN - 1.
            n = n + k - 1;
            time_grid_advance(grid, t, recorded);
            // A sample that dies out is recorded as empty, but only after its last
            // individual has been counted in the cells before its death.
            if (n == 0)
                recorded = 0;
            replace_by_offspring(table, k, lifetimes);
        }
        if (t < T && n > LIVING_LIMIT) {
            limited = limited + 1;
            first_limit_time = t < first_limit_time ? t : first_limit_time;
        }
        say_sample(static_cast<std::int32_t>(s), recorded);
        write_to(dist, "%d\n", recorded);
        progress_step(progress, static_cast<double>(s));
    }
    close_file(dist);
    time_grid_write_average(grid, AVERAGE_FILE.name, N0, S);
    // The note is part of the run record, so it is told before the files take their names.
    if (limited > 0)
        tell("%d of %d samples ended at the size limit %d before the time %g, the earliest at the "
             "time %g; from then on the averages count them as 0",
             limited, S, LIVING_LIMIT, T, first_limit_time);
    return end_run();
}
