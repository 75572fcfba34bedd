// twolawmean: S samples of a density-dependent Markov branching process that draws its
// offspring from law p below the carrying capacity K and from law q from K on, averaged
// on the 10000 grid times up to T over all samples and over the surviving ones.

#include <cstdint>

#include "../branching.h"
#include "timegrid.h"
#include "twolaw.h"

int main()
{
    TimeGrid grid;
    SurvivorCounts survivors;
    std::int32_t K = ask_integer(" Carrying capacity (any positive integer) = ");
    double lambda = ask_real(RATE_PROMPT);
    char header[96];
    std::snprintf(header, sizeof header, " Offspring distribution below %d :\n\t", K);
    OffspringLaw p = read_offspring_law(OffspringEntryForm::p1_fixed_zero, header, 'p');
    say(" Mean offspring number below %d = %4.3f\n\n", K, offspring_mean(p));
    std::snprintf(header, sizeof header, " Offspring distribution over %d :\n\t", K);
    OffspringLaw q = read_offspring_law(OffspringEntryForm::p1_fixed_zero, header, 'q');
    say(" Mean offspring number over %d = %4.3f\n\n", K, offspring_mean(q));
    double T = ask_real(TIME_PROMPT);
    time_grid_reset(grid, T);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t S = ask_integer(SAMPLES_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_negative_size(N0);
    refuse_unless(S >= 1, "Samples %d is outside its range: the averages divide by it, so it must be 1 or more", S);
    refuse_rate_if_deaths(lambda, N0 > 0 && T > 0.0);

    DataFile report = open_report("  << Averaged density-dependent CBP: 2-mode case >>\n\n");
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

    DataFile dist = open_file("distx.dat");
    random_seed(seed);
    const OffspringTable below = offspring_table(p);
    const OffspringTable over = offspring_table(q);
    survivors_reset(survivors, S);
    for (std::int64_t s = 1; s <= S; ++s) {
        double t = 0.0;
        std::int32_t n = N0;
        // A sample without a jump holds its initial size throughout.
        std::int32_t held = N0;
        time_grid_start_sample(grid);
        while (t < T && n != 0) {
            t = next_death_time(t, n, lambda);
            held = n;
            n = size_after_death(n, offspring_variate_two_law(n, below, over, K));
            time_grid_advance(grid, t, held);
            if (n == 0) {
                survivors_record_extinction(survivors, grid);
                held = 0;
            }
        }
        say("%8d:%7d", static_cast<int>(s), held);
        write_to(dist, "%d\n", held);
    }
    close_file(dist);
    write_conditional_average(grid, survivors, "caveragex.dat", N0);
    time_grid_write_average(grid, "averagex.dat", N0, S);
    return end_run();
}
