// markovdieout: the extinction times of S samples of a Markov branching process. A
// sample is followed until it dies out, its clock reaches T or its size reaches the
// limit L; only the samples that die out leave a line.

#include <cstdint>

#include "../branching.h"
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

constexpr Prompt LIMIT_PROMPT{" Size limited to a CBP (large positive integer) = ", AnswerKind::integer, '\0', "limit"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&RATE_PROMPT, &LAW_PROMPT, &TIME_PROMPT, &SIZE_PROMPT,
                                      &LIMIT_PROMPT, &SAMPLES_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, EXTINCTION_FILE};
constexpr Program PROGRAM{
    .name = "markovdieout",
    .summary = "the extinction times of many samples of a Markov branching process",
    .family = Family::markov,
    .title = "  << Extinction time of a continuous time branching process>>",
    .headline = Headline::dieout,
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
    std::int32_t L = ask_integer(LIMIT_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(RATE_PROMPT, lambda);
    refuse_unfit_law_and_time(law, false, T);
    refuse_negative_size(SIZE_PROMPT, N0);
    refuse_rate_if_deaths(lambda, N0, law.p[0] > 0.0, N0 > 0 && T > 0.0 && N0 < L && S >= 1);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_offspring_block(report, law, LAW_ITEM_FORMAT, LAW_MEAN_FORMAT);
    write_to(report, " Time to be observed =%4.2f\n\n", T);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Size limited to a CBP = %d\n\n", L);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile extinct = open_file(EXTINCTION_FILE);
    random_seed(seed);
    std::int32_t abandoned = 0;
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    const OffspringTable offspring = offspring_table(law);
    for (std::int64_t s = 1; s <= S; ++s) {
        double t = 0.0;
        std::int32_t n = N0;
        while (t < T && n < L && n != 0) {
            t = next_death_time(t, n, lambda);
            n = size_after_death(n, offspring_variate(offspring));
        }
        if (n == 0)
            write_to(extinct, "%5.3f\n", t);
        // Stopped at the limit with time left: it might still have died out by T.
        if (t < T && n >= L && n != 0)
            abandoned = abandoned + 1;
        progress_step(progress, static_cast<double>(s));
    }
    close_file(extinct);
    // The note is part of the run record, so it is told before the files take their names.
    if (abandoned > 0)
        tell("%d of %d samples were abandoned at the size limit %d before the time %g, so "
             "extinctx.dat has no line for them although some might have died out by then",
             abandoned, S, L, T);
    return end_run();
}
