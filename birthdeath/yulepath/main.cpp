// yulepath: one sample path of the simple pure birth process. Each of the n individuals
// gives birth at rate lambda, so the size grows by one at total rate n * lambda; the
// staircase runs up to the first birth at or after the time span T.

#include <cstdint>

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

constexpr Prompt TIME_PROMPT{" Time to be simulated (positive real number<=10) = ", AnswerKind::real, '\0', "T"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&BIRTH_RATE_PROMPT, &TIME_PROMPT, &SMALL_SIZE_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, STAIRCASE_PATH_FILE};
constexpr Program PROGRAM{
    .name = "yulepath",
    .summary = "one sample path of the simple pure birth process",
    .family = Family::birthdeath,
    .title = "         << Simple birth process >>",
    .headline = Headline::path,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    double lambda = ask_real(BIRTH_RATE_PROMPT);
    double T = ask_real(TIME_PROMPT);
    std::int32_t n = ask_integer(SMALL_SIZE_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(BIRTH_RATE_PROMPT, lambda);
    refuse_not_a_number(TIME_PROMPT, T);
    // A pure birth path without an end in time would only stop at the largest size.
    refuse_unless_finite(TIME_PROMPT, T);
    refuse_negative_size(SMALL_SIZE_PROMPT, n);
    // With T > 0 the first birth is carried out, and its rate n * lambda must be positive.
    bool jumps = T > 0.0;
    refuse_unless(!jumps || n > 0, at_answers(TIME_PROMPT, SMALL_SIZE_PROMPT), SMALL_SIZE_PROMPT,
                  "%d gives a birth rate of 0: with a positive time it must be 1 or more", n);
    // The size only grows, so the first birth has the smallest total rate.
    refuse_unless_usable_rate(BIRTH_RATE_PROMPT, lambda, static_cast<double>(n) * lambda, jumps);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Birth rate =%3.3f\n\n", lambda);
    write_to(report, " Time to be simulated =%4.2f\n\n", T);
    write_to(report, " Initial size of the process = %d\n\n", n);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile path = open_file(STAIRCASE_PATH_FILE);
    path_first_line(path, n);
    random_seed(seed);
    double t = 0.0;
    Progress progress = progress_start(ProgressOf::clock, T, PROGRAM.console_items);
    while (t < T) {
        t = advance_clock(t, waiting_time(static_cast<double>(n) * lambda));
        std::int32_t before = n;
        n = grow_size(n, 1);
        path_jump_lines(path, "%5.3f\t %10d\n", t, before, n);
        progress_step(progress, t);
    }
    close_file(path);
    return end_run();
}
