// markovscaled: one sample path of a Markov branching process, each size after the
// first line divided by the initial size times the growth the parameters predict.

#include <cmath>
#include <cstdint>

#include "../branching.h"
#include "normalising_growth.h"

int main()
{
    double lambda = ask_real(RATE_PROMPT);
    OffspringLaw law = ask_branching_law();
    double m = offspring_mean(law);
    double sigma2 = offspring_variance(law);
    double T = ask_real(TIME_PROMPT);
    std::int32_t N0 = ask_integer(SIZE_PROMPT);
    std::int32_t seed = ask_seed();

    refuse_negative_size(N0);
    refuse_rate_if_deaths(lambda, N0 > 0 && T > 0.0);

    DataFile report = open_report("     << Normalized continuous time branching process >>\n\n");
    write_to(report, " Rate of an exponential life time =%3.3f\n\n", lambda);
    write_offspring_block(report, law, LAW_ITEM_FORMAT, LAW_MEAN_FORMAT);
    write_to(report, " Variance of an offspring number= %4.3f\n\n", sigma2);
    write_to(report, " Time to be observed =%4.2f\n\n", T);
    write_to(report, " Initial population size = %d\n\n", N0);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile path = open_file("samplex.dat");
    random_seed(seed);
    const OffspringTable offspring = offspring_table(law);
    path_first_line(path, N0);
    double t = 0.0;
    std::int32_t n = N0;
    while (t < T && n != 0) {
        t = next_death_time(t, n, lambda);
        double g = normalising_growth(t, lambda, m, sigma2);
        // A growth of 0 (underflow, or a critical path at time 0) or not a number cannot
        // normalise: the path ends before this death is drawn.
        if (g == 0.0 || std::isnan(g))
            break;
        std::int32_t before = n;
        n = size_after_death(n, offspring_variate(offspring));
        path_jump_lines(path, "%f\t %f\n", t, static_cast<double>(before) / (g * static_cast<double>(N0)),
                        static_cast<double>(n) / (g * static_cast<double>(N0)));
    }
    close_file(path);
    return end_run();
}
