// gainlosspath: one sample path of the linear birth-death process. Each of the n
// individuals gives birth at rate lambda and dies at rate mu, so the size changes by one
// at total rate n * (lambda + mu); the staircase runs up to the first jump at or after
// the time span T, or to extinction.

#include <cstdint>

#include "../birth_death.h"
#include "data_file.h"
#include "dialogue.h"
#include "path_jumps.h"
#include "program.h"
#include "progress.h"
#include "../prompts.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"

namespace {

constexpr Prompt TIME_PROMPT{" Time to be simulated (positive real number<=1000) = ", AnswerKind::real, '\0', "T"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&BIRTH_RATE_PROMPT, &DEATH_RATE_PROMPT, &TIME_PROMPT, &SIZE_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, STAIRCASE_PATH_FILE};
constexpr Program PROGRAM{
    .name = "gainlosspath",
    .summary = "one sample path of the linear birth-death process",
    .family = Family::birthdeath,
    .title = "      << Linear birth and death process >>",
    .headline = Headline::path,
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
    std::int32_t n = ask_integer(SIZE_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(BIRTH_RATE_PROMPT, lambda);
    refuse_not_a_number(DEATH_RATE_PROMPT, mu);
    refuse_not_a_number(TIME_PROMPT, T);
    refuse_negative_size(SIZE_PROMPT, n);
    // Only a path that jumps at all needs a total rate; it must be positive and finite.
    bool jumps = T > 0.0 && n > 0;
    refuse_birth_death_rates(lambda, mu, n, jumps);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Birth rate =%3.3f\n\n", lambda);
    write_to(report, " Death rate =%3.3f\n\n", mu);
    write_to(report, " Time to be simulated =%4.2f\n\n", T);
    write_to(report, " Initial size of the process = %d\n\n", n);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile path = open_file(STAIRCASE_PATH_FILE);
    path_first_line(path, n);
    double s = lambda + mu;
    double p = lambda / s;
    const BirthOrDeathTable choice = birth_or_death_table(p);
    random_seed(seed);
    double t = 0.0;
    Progress progress = progress_start(ProgressOf::clock, T, PROGRAM.console_items);
    while (t < T && n != 0) {
        t = advance_clock(t, waiting_time(static_cast<double>(n) * s));
        std::int32_t before = n;
        n = grow_size(n, birth_or_death(choice));
        path_jump_lines(path, "%5.3f\t %10d\n", t, before, n);
        progress_step(progress, t);
    }
    close_file(path);
    return end_run();
}
