// broodpath: one sample path of the general branching process. Each individual lives a
// power-law lifetime U^(1/a) and has at most one childbirth inside its life, at which it
// bears 0 to 4 children; at its death it simply leaves. The earlier of the earliest
// childbirth and the earliest death is carried out, up to the first event at or after
// the observation time T; then the ages and remaining lifetimes of the individuals in
// the table are listed.

#include <cstdint>

#include "age_model.h"
#include "brood_table.h"
#include "data_file.h"
#include "dialogue.h"
#include "failure.h"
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
    .name = "broodpath",
    .summary = "a path of a branching process with childbirth times, and the ages and lifetimes at the end",
    .family = Family::lifespan,
    .title = "  << General branching process with Type I,II,or III life time>>",
    .subtitle = "   < Age distribution and the distribution of life remaining> ",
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
    // Every time of a run stays below T + 2; from EMPTY_TIME on a time reads as a mark.
    refuse_unless(!(static_cast<double>(model.T) + 2.0 >= static_cast<double>(EMPTY_TIME)), TIME_PROMPT,
                  "%g is outside its range: it must be below %g",
                  static_cast<double>(model.T), static_cast<double>(EMPTY_TIME) - 2.0);
    const float a = model.a;
    const float T = model.T;
    std::int32_t N = model.initial_size;

    DataFile report = open_report(PROGRAM);
    write_to(report, " %s = %4.2f\n\n", EXPONENT_PROMPT.report_label, static_cast<double>(a));
    write_to(report, " Mean life time = %4.2f\n\n", mean_lifetime(a));
    write_to(report, " Time of childbirth is unif. distributed between 0.15 and 0.45\n\n");
    write_offspring_block(report, model.law, "  p(%d)=%3.3f  ", " Mean offspring number = %4.3f\n\n");
    write_to(report, " Time to be observed = %4.2f\n\n", static_cast<double>(T));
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
    // About a megabyte and a half, more than a small stack (a thread's, 1 MiB) holds: kept for the
    // whole run outside the stack.
    static BroodTable table;
    empty_brood_table(table);
    for (std::int32_t i = 0; i < N; ++i) {
        BroodIndividual individual;
        individual.birth = 0.0f;
        individual.death = lifetime_variate(lifetime);
        // An initial individual gives birth at 0.2 to 0.6 of its lifetime, and not at all
        // when that falls before the time 0.15.
        double U = uniform_variate();
        individual.childbirth = static_cast<float>(((U + U + 1.0) * 0.2) * static_cast<double>(individual.death));
        if (static_cast<double>(individual.childbirth) < 0.15)
            individual.childbirth = EMPTY_TIME;
        place_individual(table, individual);
    }
    float lifetimes[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
    float offsets[MAX_CHILDREN] = {0.0f, 0.0f, 0.0f, 0.0f};
    float t = 0.0f;
    // t is the time of the event carried out last, so the first event at or after T is
    // still carried out.
    Progress progress = progress_start(ProgressOf::clock, T, PROGRAM.console_items);
    while (t < T && N != 0 && N <= LIVING_LIMIT) {
        float c = next_childbirth(table);
        float d = next_death(table);
        if (d <= c) {
            // A death at the time of a childbirth comes first; if both are one
            // individual's, its childbirth is lost.
            t = d;
            N = N - 1;
            write_to(path, "%10.8f\t %10d\n", static_cast<double>(t), N);
            remove_dead(table);
        } else {
            t = c;
            std::int32_t k = offspring_variate(offspring);
            for (std::int32_t j = 0; j < k; ++j) {
                lifetimes[j] = lifetime_variate(lifetime);
                // A child gives birth 0.15 to 0.45 after its own birth, and not at all
                // when it would be dead by then.
                double U = uniform_variate();
                offsets[j] = static_cast<float>((U + U + 1.0) * 0.15);
                if (offsets[j] > lifetimes[j])
                    offsets[j] = EMPTY_TIME;
            }
            // Bounded: at most LIVING_LIMIT + MAX_CHILDREN.
            N = N + k;
            write_to(path, "%10.8f\t %10d\n", static_cast<double>(t), N);
            add_children(table, k, offsets, lifetimes);
        }
        progress_step(progress, static_cast<double>(t));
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
