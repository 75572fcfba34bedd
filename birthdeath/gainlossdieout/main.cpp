// gainlossdieout: the extinction times of the linear birth-death process. S samples
// start from N0 individuals, each giving birth at rate lambda and dying at rate mu; a
// sample that dies out writes the time of its last jump, one that survives the time span
// T or reaches the size limit L writes nothing.

#include <cstdint>

#include "../birth_death.h"
#include "data_file.h"
#include "dialogue.h"
#include "failure.h"
#include "program.h"
#include "progress.h"
#include "../prompts.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"

namespace {

constexpr Prompt TIME_PROMPT{" Time to be simulated (positive number<=1000) = ", AnswerKind::real, '\0', "T"};
constexpr Prompt LIMIT_PROMPT{" Limited size for a birth and death process (large positive integer) = ",
                             AnswerKind::integer, '\0', "limit"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&BIRTH_RATE_PROMPT, &DEATH_RATE_PROMPT, &TIME_PROMPT, &SIZE_PROMPT,
                                      &LIMIT_PROMPT, &SAMPLES_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, EXTINCTION_FILE};
constexpr Program PROGRAM{
    .name = "gainlossdieout",
    .summary = "the extinction times of many samples of the linear birth-death process",
    .family = Family::birthdeath,
    .title = "   << Extinction time of linear birth and death process >>",
    .headline = Headline::dieout,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    double lambda = ask_real(BIRTH_RATE_PROMPT);
    double mu = ask_real(DEATH_RATE_PROMPT);
    double T = ask_real(TIME_PROMPT);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t L = ask_integer(LIMIT_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(BIRTH_RATE_PROMPT, lambda);
    refuse_not_a_number(DEATH_RATE_PROMPT, mu);
    refuse_not_a_number(TIME_PROMPT, T);
    refuse_negative_size(SIZE_PROMPT, N0);
    // Only samples that jump at all need a total rate; it must be positive and finite.
    bool jumps = S > 0 && T > 0.0 && N0 > 0 && N0 < L;
    refuse_birth_death_rates(lambda, mu, N0, jumps);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Birth rate =%3.3f\n\n", lambda);
    write_to(report, " Death rate =%3.3f\n\n", mu);
    write_to(report, " Time to be simulated =%4.2f\n\n", T);
    write_to(report, " Initial size of the process = %d\n\n", N0);
    write_to(report, " Limited size for a birth and death process = %d\n\n", L);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile extinct = open_file(EXTINCTION_FILE);
    double s = lambda + mu;
    double p = lambda / s;
    random_seed(seed);
    std::int32_t abandoned = 0;
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    const BirthOrDeathTable choice = birth_or_death_table(p);
    for (std::int64_t i = 1; i <= S; ++i) {
        std::int32_t n = N0;
        double t = 0.0;
        // The size grows only while it is below L, so it never passes L.
        while (t < T && n < L && n != 0) {
            t = advance_clock(t, waiting_time(static_cast<double>(n) * s));
            n = n + birth_or_death(choice);
        }
        if (n == 0)
            write_to(extinct, "%5.3f\n", t);
        // Stopped at the limit with time left: it might still have died out by T.
        if (t < T && n >= L && n != 0)
            abandoned = abandoned + 1;
        progress_step(progress, static_cast<double>(i));
    }
    close_file(extinct);
    // The note is part of the run record, so it is told before the files take their names.
    if (abandoned > 0)
        tell("%d of %d samples were abandoned at the size limit %d before the time %g, so "
             "extinctx.dat has no line for them although some might have died out by then",
             abandoned, S, L, T);
    return end_run();
}
