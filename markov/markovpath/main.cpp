// markovpath: one sample path of a Markov branching process, written as a staircase up
// to the first death at or after the observation time T, or to extinction.

#include <cstdint>

#include "../branching.h"
#include "data_file.h"
#include "dialogue.h"
#include "path_jumps.h"
#include "offspring.h"
#include "program.h"
#include "progress.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"

namespace {

// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&RATE_PROMPT, &LAW_PROMPT, &TIME_PROMPT, &SIZE_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, STAIRCASE_PATH_FILE};
constexpr Program PROGRAM{
    .name = "markovpath",
    .summary = "one sample path of a Markov branching process",
    .family = Family::markov,
    .title = "      << Continuous time branching process >>",
    .headline = Headline::path,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    double lambda = ask_real(RATE_PROMPT);
    OffspringLaw law = ask_branching_law();
    double T = ask_real(TIME_PROMPT);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(RATE_PROMPT, lambda);
    refuse_unfit_law_and_time(law, false, T);
    refuse_negative_size(SIZE_PROMPT, N0);
    refuse_rate_if_deaths(lambda, N0, law.p[0] > 0.0, N0 > 0 && T > 0.0);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_offspring_block(report, law, LAW_ITEM_FORMAT, LAW_MEAN_FORMAT);
    write_to(report, " Time to be observed =%4.2f\n\n", T);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile path = open_file(STAIRCASE_PATH_FILE);
    random_seed(seed);
    const OffspringTable offspring = offspring_table(law);
    path_first_line(path, N0);
    double t = 0.0;
    std::int32_t n = N0;
    Progress progress = progress_start(ProgressOf::clock, T, PROGRAM.console_items);
    while (t < T && n != 0) {
        t = next_death_time(t, n, lambda);
        std::int32_t before = n;
        n = size_after_death(n, offspring_variate(offspring));
        path_jump_lines(path, "%5.3f\t %10d\n", t, before, n);
        progress_step(progress, t);
    }
    close_file(path);
    return end_run();
}
