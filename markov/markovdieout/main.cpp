// markovdieout: the extinction times of S samples of a Markov branching process. A
// sample is followed until it dies out, its clock reaches T or its size reaches the
// limit L; only the samples that die out leave a line.

#include <cstdint>

#include "../branching.h"

int main()
{
    double lambda = ask_real(RATE_PROMPT);
    OffspringLaw law = ask_branching_law();
    double T = ask_real(TIME_PROMPT);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t L = ask_integer(" Size limited to a CBP (large positive integer) = ");
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_negative_size(N0);
    refuse_rate_if_deaths(lambda, N0 > 0 && T > 0.0 && N0 < L && S >= 1);

    DataFile report = open_report("  << Extinction time of a continuous time branching process>>\n\n");
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_offspring_block(report, law, LAW_ITEM_FORMAT, LAW_MEAN_FORMAT);
    write_to(report, " Time to be observed =%4.2f\n\n", T);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Size limited to a CBP = %d\n\n", L);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile extinct = open_file("extinctx.dat");
    random_seed(seed);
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
    }
    close_file(extinct);
    return end_run();
}
