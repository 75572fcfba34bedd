// outbreakfate: how samples of the density-dependent birth-death process end. n are
// infected in a population whose current total is M; an infection raises n, a death
// lowers n and M. A sample ends in an epidemic when everybody left is infected (n = M)
// and in extinction when nobody is (n = 0); each ending time goes to its own file, and
// the share of each ending closes the run report.

#include <cmath>
#include <cstdint>

#include "data_file.h"
#include "dialogue.h"
#include "../epidemic.h"
#include "program.h"
#include "progress.h"
#include "../prompts.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"

namespace {

constexpr Prompt TOTAL_PROMPT{" Total population size(>initial size) = ", AnswerKind::integer, '\0', "N"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&BIRTH_RATE_PROMPT, &DEATH_RATE_PROMPT, &SIZE_PROMPT, &TOTAL_PROMPT,
                                      &SAMPLES_PROMPT, &SEED_PROMPT};
constexpr ResultFile EPIDEMIC_FILE{"epidemicx.dat", "the time of each sample that ended in an epidemic",
                                   "epidemic time", FileShape::ending_times, {ColumnKind::real}};
constexpr ResultFile FILES[] = {REPORT_FILE, EXTINCTION_FILE, EPIDEMIC_FILE};
constexpr Program PROGRAM{
    .name = "outbreakfate",
    .summary = "how samples of the density-dependent epidemic end (extinction or epidemic) and when",
    .family = Family::birthdeath,
    .title = " << Epidemic and extinction time of a density-dependent birth and death process >>",
    .headline = Headline::fate,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    double b = ask_real(BIRTH_RATE_PROMPT);
    double d = ask_real(DEATH_RATE_PROMPT);
    std::int32_t n0 = ask_integer(SIZE_PROMPT);
    std::int32_t N = ask_integer(TOTAL_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(BIRTH_RATE_PROMPT, b);
    refuse_not_a_number(DEATH_RATE_PROMPT, d);
    refuse_unless(S > 0, SAMPLES_PROMPT, "%d is outside its range: it must be 1 or more", S);
    refuse_negative_size(SIZE_PROMPT, n0);
    // Only samples that start between the two endings have events, and every state on
    // the way then has 1 - n/M > 0, so non-negative rates with a positive sum suffice.
    if (n0 > 0 && n0 < N) {
        refuse_unless(b >= 0.0 && std::isfinite(b), BIRTH_RATE_PROMPT,
                      "%g is outside its range: it must be a finite number, 0 or more", b);
        refuse_unless(d >= 0.0 && std::isfinite(d), DEATH_RATE_PROMPT,
                      "%g is outside its range: it must be a finite number, 0 or more", d);
        refuse_pair_unless(b + d > 0.0, BIRTH_RATE_PROMPT, b, DEATH_RATE_PROMPT, d,
                           "are both 0: one of them must be positive");
        // The total rate n * ((1 - n/M) * b + d) is smallest at one infected among two
        // left when deaths happen; without deaths M stays N and n only grows, so it is
        // smallest at n0 or at N - 1. There every waiting time must stay finite.
        double smallest =
            d > 0.0 ? infection_and_removal(1, 2, b, d) * 1.0
                    : std::fmin(infection_and_removal(n0, N, b, d) * static_cast<double>(n0),
                                infection_and_removal(N - 1, N, b, d) * static_cast<double>(N - 1));
        refuse_pair_unless(waiting_times_finite(smallest), BIRTH_RATE_PROMPT, b, DEATH_RATE_PROMPT, d,
                           "give jumps a total rate as small as %g: waiting times are finite only from a total "
                           "rate of %g on",
                           smallest, smallest_total_rate());
    }

    DataFile report =
        open_report(PROGRAM);
    write_to(report, " Birth rate =%3.3f\n\n", b);
    write_to(report, " Death rate =%3.3f\n\n", d);
    write_to(report, " Total population size = %d\n\n", N);
    write_to(report, " Initial size of the process = %d\n\n", n0);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n\n", seed);

    DataFile extinct = open_file(EXTINCTION_FILE);
    DataFile epidemic = open_file(EPIDEMIC_FILE);
    random_seed(seed);
    // The death probability q below is never less than d / (b + d): the uninfected share
    // 1 - n/M is at most 1 and, with n, b and d not negative, each rounding keeps that
    // order. A variate below it is a death whatever q comes out as, and is known before
    // q's two divisions are done.
    const double least_q = b >= 0.0 && d >= 0.0 && n0 >= 0 ? d / (b + d) : 0.0;
    std::int32_t extinctions = 0;
    std::int32_t epidemics = 0;
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    for (std::int64_t k = 1; k <= S; ++k) {
        std::int32_t n = n0;
        std::int32_t M = N;
        double t = 0.0;
        // n never passes M: the sample stops when a birth brings it to M.
        while (n < M && n != 0) {
            double r = infection_and_removal(n, M, b, d) * static_cast<double>(n);
            t = advance_clock(t, waiting_time(r));
            double U2 = uniform_variate();
            double q = d / infection_and_removal(n, M, b, d);
            if (U2 < least_q || U2 < q) {
                n = n - 1;
                M = M - 1;
            } else {
                n = n + 1;
            }
        }
        if (n == 0) {
            extinctions = extinctions + 1;
            write_to(extinct, "%5.3f\n", t);
        } else {
            epidemics = epidemics + 1;
            write_to(epidemic, "%5.3f\n", t);
        }
        progress_step(progress, static_cast<double>(k));
    }

    write_to(report, " Extinction probability = %3.3f\n\n", static_cast<double>(extinctions) / static_cast<double>(S));
    write_to(report, " Epidemic probability = %3.3f\n\n", static_cast<double>(epidemics) / static_cast<double>(S));
    close_file(report);
    close_file(extinct);
    close_file(epidemic);
    return end_run();
}
