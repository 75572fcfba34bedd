// twolawmean: S samples of a density-dependent Markov branching process that draws its
// offspring from law p below the carrying capacity K and from law q from K on, averaged
// on the 10000 grid times up to T over all samples and over the surviving ones.

#include <cstdint>

#include "../branching.h"
#include "data_file.h"
#include "dialogue.h"
#include "offspring.h"
#include "program.h"
#include "progress.h"
#include "random.h"
#include "refusals.h"
#include "run_transaction.h"
#include "timegrid.h"
#include "twolaw.h"

namespace {

constexpr Prompt CAPACITY_PROMPT{" Carrying capacity (any positive integer) = ", AnswerKind::integer, '\0', "K"};
constexpr Prompt LAW_BELOW_PROMPT{"the offspring law below the capacity", AnswerKind::law_without_p1, 'p', "p"};
constexpr Prompt LAW_OVER_PROMPT{"the offspring law from the capacity on", AnswerKind::law_without_p1, 'q', "q"};
// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&CAPACITY_PROMPT, &RATE_PROMPT, &LAW_BELOW_PROMPT, &LAW_OVER_PROMPT,
                                      &TIME_PROMPT, &SIZE_PROMPT, &SAMPLES_PROMPT, &SEED_PROMPT};
// After its first row, the initial size at time 0, this file stops before the first grid time that
// no sample survives to, so it can hold fewer than GRID_CELLS + 1 rows.
constexpr ResultFile ALIVE_AVERAGE_FILE{"caveragex.dat",
                                        "the mean size over the samples alive at each grid time, until none is",
                                        "time\tmean size of the survivors", FileShape::alive_average,
                                        {ColumnKind::real, ColumnKind::real}};
// Listed in the order main writes them; a result file added below needs its entry here too.
constexpr ResultFile FILES[] = {REPORT_FILE, SIZES_FILE, ALIVE_AVERAGE_FILE, AVERAGE_FILE};
constexpr Program PROGRAM{
    .name = "twolawmean",
    .summary = "the mean size of a branching process with two offspring laws switched at a capacity",
    .family = Family::markov,
    .title = "  << Averaged density-dependent CBP: 2-mode case >>",
    .headline = Headline::twolaw,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = true};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    // The grid and the counts of survivors (120 KiB) are kept for the whole run outside
    // the stack, which may be as small as 256 KiB.
    static TimeGrid grid;
    static SurvivorCounts survivors;
    // The questions from here to ask_seed must keep the order of ANSWERS, or the help text would
    // describe another dialogue.
    std::int32_t K = ask_integer(CAPACITY_PROMPT);
    double lambda = ask_real(RATE_PROMPT);
    // The longest header takes 46 bytes with an 11-character K and the closing null. The buffer is
    // refilled for the second law once the first has been asked.
    char header[96];
    std::snprintf(header, sizeof header, " Offspring distribution below %d :\n\t", K);
    OffspringLaw p = ask_offspring_law(LAW_BELOW_PROMPT, header);
    say(" Mean offspring number below %d = %4.3f\n\n", K, offspring_mean(p));
    std::snprintf(header, sizeof header, " Offspring distribution over %d :\n\t", K);
    OffspringLaw q = ask_offspring_law(LAW_OVER_PROMPT, header);
    say(" Mean offspring number over %d = %4.3f\n\n", K, offspring_mean(q));
    double T = ask_real(TIME_PROMPT);
    // Must come before the report, which prints grid.unit, and before the first sample.
    time_grid_reset(grid, T);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    // The checks stand between the last question and the first file opened, so a refused answer
    // leaves no partly written results.
    refuse_not_a_number(RATE_PROMPT, lambda);
    refuse_unfit_law(p, LAW_BELOW_PROMPT, false);
    refuse_unfit_law(q, LAW_OVER_PROMPT, false);
    refuse_grid_time(TIME_PROMPT, T);
    refuse_negative_size(SIZE_PROMPT, N0);
    refuse_unless(S >= 1, SAMPLES_PROMPT, "%d is outside its range: the averages divide by it, so it must be 1 or more",
                  S);
    // Both laws count because the population can move across K during a run. With N0 = 0 the
    // sample loop draws no death time, so the rate is not used.
    refuse_rate_if_deaths(lambda, N0, p.p[0] > 0.0 || q.p[0] > 0.0, N0 > 0);

    DataFile report = open_report(PROGRAM);
    write_to(report, " Carrying capacity = %d\n\n", K);
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_to(report, " Offspring distribution below %d:\n", K);
    for (std::int32_t i = 0; i <= MAX_OFFSPRING; ++i)
        write_to(report, "\tp(%d)=%3.3f", i, p.p[i]);
    write_to(report, "\n\n");
    write_to(report, " Mean offspring number below %d= %4.3f\n\n", K, offspring_mean(p));
    write_to(report, " Offspring distribution over %d:\n", K);
    for (std::int32_t i = 0; i <= MAX_OFFSPRING; ++i)
        write_to(report, "\tq(%d)=%3.3f", i, q.p[i]);
    write_to(report, "\n\n");
    write_to(report, " Mean offspring number over %d= %4.3f\n\n", K, offspring_mean(q));
    write_to(report, " Time to be observed =%4.3f\n\n", T);
    write_to(report, " Unit of time =%6.5f\n\n", grid.unit);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile dist = open_file(SIZES_FILE);
    // Seeded once for the whole run: the samples share one random stream, so each depends on the
    // draws of those before it.
    random_seed(seed);
    static const OffspringTable below = offspring_table(p);
    static const OffspringTable over = offspring_table(q);
    survivors_reset(survivors, S);
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    // The counter is 64-bit because with S = 2147483647 a 32-bit one would overflow on its last
    // increment.
    for (std::int64_t s = 1; s <= S; ++s) {
        double t = 0.0;
        std::int32_t n = N0;
        // A sample without a jump holds its initial size throughout.
        std::int32_t held = N0;
        time_grid_start_sample(grid);
        while (t < T && n != 0) {
            t = next_death_time(t, n, lambda);
            // Taken before n changes, since this size filled the interval that ends at t. For a
            // sample that survives, with T = 5 and jumps 3 to 4 at 4.2 and 4 to 6 at 5.6, held
            // ends as 4 while n is 6.
            held = n;
            n = size_after_death(n, offspring_variate_two_law(n, below, over, K));
            // Must precede the extinction record, which reads grid.next_cell. If the last
            // individual dies between grid times 3 and 4, the cells up to 3 are filled first and
            // the extinction counts from cell 4.
            time_grid_advance(grid, t, held);
            if (n == 0) {
                survivors_record_extinction(survivors, grid);
                held = 0;
            }
        }
        say_sample(static_cast<std::int32_t>(s), held);
        write_to(dist, "%d\n", held);
        progress_step(progress, static_cast<double>(s));
    }
    close_file(dist);
    // Both averages need every sample finished and share the same sums, to which extinct samples
    // add nothing. With sizes 4 and 6 and one extinct sample, this file gets 10 / 2 = 5 and the
    // next 10 / 3 = 3.33.
    write_conditional_average(grid, survivors, ALIVE_AVERAGE_FILE.name, N0);
    time_grid_write_average(grid, AVERAGE_FILE.name, N0, S);
    return end_run();
}
