// outbreakfate: how samples of the density-dependent birth-death process end. n are
// infected in a population whose current total is M; an infection raises n, a death
// lowers n and M. A sample ends in an epidemic when everybody left is infected (n = M)
// and in extinction when nobody is (n = 0); each ending time goes to its own file, and
// the share of each ending closes the run report.

#include <cmath>
#include <cstdint>

#include "dialogue.h"
#include "../epidemic.h"
#include "random.h"

int main()
{
    double b = ask_real(" Birth rate (any positive real number) = ");
    double d = ask_real(" Death rate (any positive real number) = ");
    std::int32_t n0 = ask_integer(" Initial size of the process (not so large positive integer) = ");
    std::int32_t N = ask_integer(" Total population size(>initial size) = ");
    std::int32_t S = ask_integer(" Samples = ");
    std::int32_t seed = ask_seed();

    refuse_unless(S > 0, "Samples %d is outside its range: it must be 1 or more", S);
    refuse_negative_size("Initial size of the process", n0);
    // Only samples that start between the two endings have events, and every state on
    // the way then has 1 - n/M > 0, so non-negative rates with a positive sum suffice.
    if (n0 > 0 && n0 < N) {
        refuse_unless(b >= 0.0 && std::isfinite(b),
                      "Birth rate %g is outside its range: it must be a finite number, 0 or more", b);
        refuse_unless(d >= 0.0 && std::isfinite(d),
                      "Death rate %g is outside its range: it must be a finite number, 0 or more", d);
        refuse_unless(b + d > 0.0, "Birth rate %g and Death rate %g are both 0: one of them must be positive", b, d);
    }

    DataFile report =
        open_report(" << Epidemic and extinction time of a density-dependent birth and death process >>\n\n");
    write_to(report, " Birth rate =%3.3f\n\n", b);
    write_to(report, " Death rate =%3.3f\n\n", d);
    write_to(report, " Total population size = %d\n\n", N);
    write_to(report, " Initial size of the process = %d\n\n", n0);
    write_to(report, " Samples = %d\n\n", S);
    write_to(report, " Random number seed = %d\n\n", seed);

    DataFile extinct = open_file("extinctx.dat");
    DataFile epidemic = open_file("epidemicx.dat");
    random_seed(seed);
    // The death probability q below is never less than d / (b + d): the uninfected share
    // 1 - n/M is at most 1 and, with n, b and d not negative, each rounding keeps that
    // order. A variate below it is a death whatever q comes out as, and is known before
    // q's two divisions are done.
    const double least_q = b >= 0.0 && d >= 0.0 && n0 >= 0 ? d / (b + d) : 0.0;
    std::int32_t extinctions = 0;
    std::int32_t epidemics = 0;
    for (std::int64_t k = 1; k <= S; ++k) {
        std::int32_t n = n0;
        std::int32_t M = N;
        double t = 0.0;
        // n never passes M: the sample stops when a birth brings it to M.
        while (n < M && n != 0) {
            double r = infection_and_removal(n, M, b, d) * static_cast<double>(n);
            t = waiting_time(r) + t;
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
    }

    write_to(report, " Extinction probability = %3.3f\n\n", static_cast<double>(extinctions) / static_cast<double>(S));
    write_to(report, " Epidemic probability = %3.3f\n\n", static_cast<double>(epidemics) / static_cast<double>(S));
    close_file(report);
    close_file(extinct);
    close_file(epidemic);
    return end_run();
}
