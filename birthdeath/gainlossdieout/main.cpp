// gainlossdieout: the extinction times of the linear birth-death process. S samples
// start from N0 individuals, each giving birth at rate lambda and dying at rate mu; a
// sample that dies out writes the time of its last jump, one that survives the time span
// T or reaches the size limit L writes nothing.

#include <cstdint>

#include "../birth_death.h"
#include "dialogue.h"
#include "random.h"

int main()
{
    double lambda = ask_real(" Birth rate (any positive real number) = ");
    double mu = ask_real(" Death rate (any positive real number) = ");
    double T = ask_real(" Time to be simulated (positive number<=1000) = ");
    std::int32_t N0 = ask_integer(" Initial size of the process (not so large positive integer) = ");
    std::int32_t L = ask_integer(" Limited size for a birth and death process (large positive integer) = ");
    std::int32_t S = ask_integer(" Samples = ");
    std::int32_t seed = ask_seed();

    refuse_negative_size("Initial size of the process", N0);
    // Only samples that jump at all need a total rate; it must be positive and finite.
    bool jumps = S > 0 && T > 0.0 && N0 > 0 && N0 < L;
    refuse_birth_death_rates(lambda, mu, jumps);

    DataFile report = open_report("   << Extinction time of linear birth and death process >>\n\n");
    write_to(report, " Birth rate =%3.3f\n\n", lambda);
    write_to(report, " Death rate =%3.3f\n\n", mu);
    write_to(report, " Time to be simulated =%4.2f\n\n", T);
    write_to(report, " Initial size of the process = %d\n\n", N0);
    write_to(report, " Limited size for a birth and death process = %d\n\n", L);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n", seed);
    close_file(report);

    DataFile extinct = open_file("extinctx.dat");
    double s = lambda + mu;
    double p = lambda / s;
    random_seed(seed);
    const BirthOrDeathTable choice = birth_or_death_table(p);
    for (std::int64_t i = 1; i <= S; ++i) {
        std::int32_t n = N0;
        double t = 0.0;
        // The size grows only while it is below L, so it never passes L.
        while (t < T && n < L && n != 0) {
            t = waiting_time(static_cast<double>(n) * s) + t;
            n = n + birth_or_death(choice);
        }
        if (n == 0)
            write_to(extinct, "%5.3f\n", t);
    }
    close_file(extinct);
    return end_run();
}
