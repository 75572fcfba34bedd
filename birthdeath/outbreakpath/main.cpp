// outbreakpath: one sample path of the density-dependent birth-death process read as an
// epidemic. n are infected among the K individuals not yet removed; an infection raises
// n, a removal lowers n and K. The path runs until nobody is infected, and the K left
// then, the individuals never infected, closes the run report.

#include <cmath>
#include <cstdint>

#include "data_file.h"
#include "dialogue.h"
#include "path_jumps.h"
#include "../epidemic.h"
#include "program.h"
#include "progress.h"
#include "../prompts.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"

namespace {

// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&CAPACITY_PROMPT, &BIRTH_RATE_PROMPT, &DEATH_RATE_PROMPT, &SIZE_PROMPT,
                                      &SEED_PROMPT};
constexpr ResultFile FILES[] = {REPORT_FILE, STAIRCASE_PATH_FILE};
constexpr Program PROGRAM{
    .name = "outbreakpath",
    .summary = "one epidemic of the density-dependent birth-death process, followed to its end",
    .family = Family::birthdeath,
    .title = "      << Density dependent birth and death epidemic process >>",
    .headline = Headline::path,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = false};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    std::int32_t K = ask_integer(CAPACITY_PROMPT);
    double lambda = ask_real(BIRTH_RATE_PROMPT);
    double mu = ask_real(DEATH_RATE_PROMPT);
    std::int32_t n = ask_integer(SIZE_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(BIRTH_RATE_PROMPT, lambda);
    refuse_not_a_number(DEATH_RATE_PROMPT, mu);
    // Nobody infected means no jump at all; otherwise every state on the way must have a
    // positive rate. The rate per infected individual is smallest at the largest
    // uninfected share 1 - 1/K when lambda is negative, and at n = K (just mu) otherwise;
    // n of them jump at n times that rate, so the total rate is smallest with one
    // infected individual, and there every waiting time must stay finite.
    if (n > 0) {
        refuse_unless(K >= n, at_answers(CAPACITY_PROMPT, SIZE_PROMPT), CAPACITY_PROMPT,
                      "%d is outside its range: it must be at least the %s %d", K, display_name(SIZE_PROMPT).text, n);
        refuse_unless_positive_rate(DEATH_RATE_PROMPT, mu, true);
        refuse_unless(std::isfinite(lambda), BIRTH_RATE_PROMPT, "%g is outside its range: it must be a finite number",
                      lambda);
        double lowest = infection_and_removal(1, K, lambda, mu);
        refuse_unless(lowest > 0.0, BIRTH_RATE_PROMPT,
                      "%g is outside its range: with %s %g and %s %d one infected individual would have the rate %g, "
                      "which must be positive",
                      lambda, display_name(DEATH_RATE_PROMPT).text, mu, display_name(CAPACITY_PROMPT).text, K, lowest);
        double smallest = std::fmin(mu, lowest);
        refuse_pair_unless(waiting_times_finite(smallest), BIRTH_RATE_PROMPT, lambda, DEATH_RATE_PROMPT, mu,
                           "give jumps a total rate as small as %g: waiting times are finite only from a total "
                           "rate of %g on",
                           smallest, smallest_total_rate());
    }

    DataFile report = open_report(PROGRAM);
    write_to(report, " Carrying capacity = %d\n\n", K);
    write_to(report, " Birth rate =%3.3f\n\n", lambda);
    write_to(report, " Death rate =%3.3f\n\n", mu);
    write_to(report, " Initial size of the process = %d\n\n", n);
    write_to(report, " Random number seed = %d\n\n", seed);

    DataFile path = open_file(STAIRCASE_PATH_FILE);
    path_first_line(path, n);
    random_seed(seed);
    double t = 0.0;
    Progress progress = progress_start(ProgressOf::events, 0.0, PROGRAM.console_items);
    // The rate of one infected individual, x, and the share of removals, q, in the state
    // the path is in.
    double x = infection_and_removal(n, K, lambda, mu);
    double q = mu / x;
    while (n > 0) {
        double R = static_cast<double>(n) * x;
        t = advance_clock(t, waiting_time(R));
        double U2 = uniform_variate();
        // x and q of both states the jump can lead to, after an infection [0] and after a
        // removal [1], formed as for the state itself before the choice, and the choice
        // made without a branch: a branch, mispredicted at every few jumps, would make the
        // jumps after it wait on the divisions from their state. (With everybody infected
        // no infection can follow, and `infected` stays n so that n + 1 cannot pass the
        // int range; after the last removal the second state's values are never used.)
        std::int32_t infected = n < K ? n + 1 : n;
        const double next_x[2] = {infection_and_removal(infected, K, lambda, mu),
                                  infection_and_removal(n - 1, K - 1, lambda, mu)};
        const double next_q[2] = {mu / next_x[0], mu / next_x[1]};
        std::int32_t before = n;
        // With everybody left infected there is nobody to infect: the jump is a removal
        // even for the variate 1, which the strict test would count as an infection.
        const bool removal = (n == K) | (U2 < q);
        n = removal ? n - 1 : infected;
        K = removal ? K - 1 : K;
        x = next_x[removal];
        q = next_q[removal];
        path_jump_lines(path, "%10.8lf\t %10d\n", t, before, n);
        progress_step(progress, t);
    }
    close_file(path);

    write_to(report, " Final uninfected size = %d\n\n", K);
    close_file(report);
    return end_run();
}
