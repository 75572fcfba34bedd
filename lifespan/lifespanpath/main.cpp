// lifespanpath: one sample path of the age-dependent branching process. Each individual
// lives a power-law lifetime U^(1/a) and at its death is replaced by 0 to 4 offspring,
// born at that moment. The earliest death in the table is carried out while it lies
// before the observation time T; then the ages and remaining lifetimes of the
// individuals alive at T are listed.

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

namespace {

// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&EXPONENT_PROMPT, &LAW_PROMPT, &TIME_PROMPT, &SIZE_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, EVENT_PATH_FILE, REMAINING_FILE, AGE_FILE};
constexpr Program PROGRAM{
    .name = "lifespanpath",
    .summary = "one path of an age-dependent branching process, and the ages and lifetimes left at its end",
    .family = Family::lifespan,
    .title = "  << Age-dependent branching process with Type I,II,or III life time >>",
    .subtitle = "  <Age distribution and the distribution of life remaining> ",
    .headline = Headline::final_size,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    AgeDependentModel model = ask_age_dependent_model();
    std::int32_t seed = ask_seed();
    refuse_unfit_model(model);
    const float a = model.a;
    const float T = model.T;
    std::int32_t N = model.initial_size;

    DataFile report = open_report(PROGRAM);
    write_to(report, " %s =%4.2f\n\n", EXPONENT_PROMPT.report_label, static_cast<double>(a));
    write_to(report, " Mean life time =%4.2f\n\n", mean_lifetime(a));
    write_offspring_block(report, model.law, "  p(%d)=%3.3f  ", " Mean offspring number= %4.3f\n\n");
    write_to(report, " Time to be observed =%4.2f\n\n", static_cast<double>(T));
    write_to(report, " Initial population size = %d\n\n", N);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile path = open_file(EVENT_PATH_FILE);
    random_seed(seed);
    // The lifetime law and the offspring table (160 KiB) are kept outside the stack,
    // which may be as small as 256 KiB.
    static const LifetimeLaw lifetime = lifetime_law(a);
    static const OffspringTable offspring = offspring_table(model.law);
    path_first_line(path, N);
    // About a megabyte, more than a small stack (a thread's, 1 MiB) holds: kept for the
    // whole run outside the stack.
    static IndividualTable table;
    empty_table(table);
    place_initial_individuals(table, N, a);
    float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
    float t = next_death(table);
    // A death at T or later is not carried out: the table then holds the population at T.
    Progress progress = progress_start(ProgressOf::clock, T, PROGRAM.console_items);
    while (t < T && N != 0 && N <= LIVING_LIMIT) {
        std::int32_t k = offspring_variate(offspring);
        for (std::int32_t j = 0; j < k; ++j)
            lifetimes[j] = lifetime_variate(lifetime);
        // Bounded: at most LIVING_LIMIT + MAX_CHILDREN - 1.
        N = N + k - 1;
        write_to(path, "%5.3f\t %10d\n", static_cast<double>(t), N);
        progress_step(progress, static_cast<double>(t));
        // An event past the size limit is written with its size but left out of the
        // table, which then still shows the population before it.
        replace_by_offspring(table, k, lifetimes);
        t = next_death(table);
    }
    close_file(path);
    bool stopped_at_limit = t < T && N > LIVING_LIMIT;

    write_remaining_lifetimes_and_ages(table, T);
    // The note is part of the run record, so it is told before the files take their names.
    if (stopped_at_limit)
        tell("the run stopped at the size limit %d with %d individuals before the time %g; the ages "
             "and remaining lifetimes are still measured from it, so any remaining lifetime may be negative",
             LIVING_LIMIT, N, static_cast<double>(T));
    return end_run();
}
