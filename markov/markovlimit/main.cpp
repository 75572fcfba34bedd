// markovlimit: the size at the observation time T of the samples of a Markov branching
// process still alive then, and how many they are.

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

namespace {

// The dialogue in the order asked, and what the run writes: --help is written from these.
constexpr const Prompt* ANSWERS[] = {&RATE_PROMPT, &LAW_PROMPT, &TIME_PROMPT, &SIZE_PROMPT,
                                      &SAMPLES_PROMPT, &SEED_PROMPT};
constexpr ResultFile SURVIVOR_SIZES_FILE{"distx.dat", "the size at the observation time of each sample alive then",
                                         "size", FileShape::sizes, {ColumnKind::integer}};
constexpr ResultFile FILES[] = {REPORT_FILE, SURVIVOR_SIZES_FILE};
constexpr Program PROGRAM{
    .name = "markovlimit",
    .summary = "the size at the observation time of many samples of a Markov branching process",
    .family = Family::markov,
    .title = " << Asymptotic distribution of a CBP >>",
    .headline = Headline::limit,
    .answers = ANSWERS,
    .files = FILES,
    .console_items = true};

} // namespace

int main(int argc, char** argv)
{
    start_program(PROGRAM, argc, argv);
    double lambda = ask_real(RATE_PROMPT);
    OffspringLaw law = ask_branching_law();
    double T = ask_real(TIME_PROMPT);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_not_a_number(RATE_PROMPT, lambda);
    refuse_unfit_law_and_time(law, true, T);
    // Without an end in time a sample has no size at T to write.
    refuse_unless_finite(TIME_PROMPT, T);
    refuse_negative_size(SIZE_PROMPT, N0);
    refuse_rate_if_deaths(lambda, N0, law.p[0] > 0.0, N0 > 0 && T > 0.0 && S >= 1);

    // The report stays open: the number of samples alive at T is appended after the run.
    DataFile report = open_report(PROGRAM);
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_offspring_block(report, law, LAW_ITEM_FORMAT, LAW_MEAN_FORMAT);
    write_to(report, " Variance of offspring number = %5.2f\n\n", offspring_variance(law));
    write_to(report, " Time to be observed =%4.2f\n\n", T);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n\n", seed);

    DataFile dist = open_file(SURVIVOR_SIZES_FILE);
    random_seed(seed);
    const OffspringTable offspring = offspring_table(law);
    std::int32_t alive_at_T = 0;
    Progress progress = progress_start(ProgressOf::samples, S, PROGRAM.console_items);
    for (std::int64_t s = 1; s <= S; ++s) {
        double t = 0.0;
        std::int32_t n = N0;
        // Without a death before T the size at T is the initial size.
        std::int32_t held = N0;
        while (t < T && n != 0) {
            t = next_death_time(t, n, lambda);
            held = n;
            n = size_after_death(n, offspring_variate(offspring));
        }
        say("%d\t", n);
        // The first death at or after T ends the sample; the size held before it is the size at T.
        if (t >= T) {
            write_to(dist, "%d\n", held);
        progress_step(progress, static_cast<double>(s));
            alive_at_T = alive_at_T + 1;
        }
    }
    close_file(dist);
    write_to(report, " Samples not extinct = %d\n", alive_at_T);
    close_file(report);
    return end_run();
}
