// logisticpath: one sample path of a pure birth process with carrying capacity K. With n
// individuals the size grows by one at total rate n * lambda * (1 - n/K), so growth
// slows near K and stops there; the staircase runs up to the first birth at or after the
// time span T, or to the birth that reaches K.

#include <cmath>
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

constexpr Prompt RATE_PROMPT{" Birth rate (any positive number) = ", AnswerKind::real, '\0', "birth_rate"};
constexpr Prompt TIME_PROMPT{" Time to be simulated (positive number<=10) = ", AnswerKind::real, '\0', "T"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&CAPACITY_PROMPT, &RATE_PROMPT, &TIME_PROMPT, &SMALL_SIZE_PROMPT, &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, STAIRCASE_PATH_FILE};
constexpr Program PROGRAM{
    .name = "logisticpath",
    .summary = "one sample path of a pure birth process with a carrying capacity",
    .family = Family::birthdeath,
    .title = "      << Pure birth process with carrying capacity >>",
    .headline = Headline::path,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

// The total birth rate n * lambda * (1 - n/K) at the size n, in the order every jump forms it.
double birth_rate_towards_capacity(std::int32_t n, double lambda, std::int32_t K)
{
    return (static_cast<double>(n) * lambda) * (1.0 - static_cast<double>(n) / static_cast<double>(K));
}

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    std::int32_t K = ask_integer(CAPACITY_PROMPT);
    double lambda = ask_real(RATE_PROMPT);
    double T = ask_real(TIME_PROMPT);
    std::int32_t n = ask_integer(SMALL_SIZE_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(RATE_PROMPT, lambda);
    refuse_not_a_number(TIME_PROMPT, T);
    refuse_negative_size(SMALL_SIZE_PROMPT, n);
    // A size at or above K never grows; below K the first birth needs a positive rate.
    bool jumps = T > 0.0 && n < K;
    refuse_unless(!jumps || n > 0, at_answers(CAPACITY_PROMPT, TIME_PROMPT, SMALL_SIZE_PROMPT), SMALL_SIZE_PROMPT,
                  "%d gives a birth rate of 0: with a positive time and a %s above it, it must be 1 or more", n,
                  display_name(CAPACITY_PROMPT).text);
    // The births pass through the sizes n to K - 1; over them the total rate rises and
    // falls again, so it is smallest at one end.
    double smallest = jumps ? std::fmin(birth_rate_towards_capacity(n, lambda, K),
                                        birth_rate_towards_capacity(K - 1, lambda, K))
                            : 0.0;
    refuse_unless_usable_rate(RATE_PROMPT, lambda, smallest, jumps);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Carrying capacity = %d\n\n", K);
    write_to(report, " Birth rate =%3.3f\n\n", lambda);
    write_to(report, " Time to be simulated =%4.2f\n\n", T);
    write_to(report, " Initial size of the process = %d\n\n", n);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile path = open_file(STAIRCASE_PATH_FILE);
    path_first_line(path, n);
    random_seed(seed);
    double t = 0.0;
    // The size only grows while it is below K, so it never passes K.
    Progress progress = progress_start(ProgressOf::clock, T, PROGRAM.console_items);
    while (t < T && n < K) {
        double R = birth_rate_towards_capacity(n, lambda, K);
        t = advance_clock(t, waiting_time(R));
        path_jump_lines(path, "%5.3f\t %10d\n", t, n, n + 1);
        progress_step(progress, t);
        n = n + 1;
    }
    close_file(path);
    return end_run();
}
