#include "theory/epidemic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "theory/uniform_grid.h"
#include "theory/work_bounds.h"

namespace theory {

namespace {

// Probability, first and second moment of the ending time, restricted to one ending.
struct Ending {
    double probability = 0.0;
    double time = 0.0;        // E[T' 1{ending}]
    double time_square = 0.0; // E[T'^2 1{ending}]
};

Ending step(double q, double w1, double w2, const Ending& death, const Ending& birth)
{
    Ending e;
    e.probability = q * death.probability + (1.0 - q) * birth.probability;
    double next_time = q * death.time + (1.0 - q) * birth.time;
    e.time = w1 * e.probability + next_time;
    e.time_square = w2 * e.probability + 2.0 * w1 * next_time + q * death.time_square +
                    (1.0 - q) * birth.time_square;
    return e;
}

} // namespace

OutbreakFate outbreak_fate(double b, double d, int n0, int N, bool on_uniform_grid)
{
    OutbreakFate fate{};
    if (n0 <= 0) {
        fate.extinction_probability = 1.0;
        return fate;
    }
    if (n0 >= N) {
        fate.epidemic_probability = 1.0;
        return fate;
    }
    // The table of the two endings holds (N - n0 + 1) (N + 2) states of each.
    if (!within((static_cast<double>(N) - n0 + 1.0) * (N + 2.0), MOST_STATES)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan};
    }
    double mean_factor = on_uniform_grid ? grid_exponential_mean() : 1.0;
    double square_factor = on_uniform_grid ? grid_exponential_second_moment() : 2.0;
    int top_D = N - n0;
    // The largest n reachable with D left: n0 plus the births that lowered D.
    int top_n = N;
    // Rows by D: row[D][n] for n = 0..top_n + 1, extinction and epidemic endings.
    std::vector<std::vector<Ending>> extinction(top_D + 1, std::vector<Ending>(top_n + 2));
    std::vector<std::vector<Ending>> epidemic(top_D + 1, std::vector<Ending>(top_n + 2));
    for (int D = 0; D <= top_D; ++D) {
        extinction[D][0].probability = 1.0;
        if (D == 0) {
            for (int n = 1; n <= top_n + 1; ++n)
                epidemic[0][n].probability = 1.0;
            continue;
        }
        for (int n = 1; n <= N - D; ++n) {
            int M = n + D;
            double share = static_cast<double>(n) / static_cast<double>(M);
            double birth_part = (1.0 - share) * b;
            double r = (birth_part + d) * n;
            double q = d / (birth_part + d);
            if (on_uniform_grid)
                q = grid_probability(q);
            double w1 = mean_factor / r;
            double w2 = square_factor / (r * r);
            extinction[D][n] = step(q, w1, w2, extinction[D][n - 1], extinction[D - 1][n + 1]);
            epidemic[D][n] = step(q, w1, w2, epidemic[D][n - 1], epidemic[D - 1][n + 1]);
        }
    }
    const Ending& x = extinction[top_D][n0];
    const Ending& y = epidemic[top_D][n0];
    fate.extinction_probability = x.probability;
    fate.epidemic_probability = y.probability;
    if (x.probability > 0.0) {
        fate.extinction_mean_time = x.time / x.probability;
        fate.extinction_time_variance = x.time_square / x.probability - fate.extinction_mean_time * fate.extinction_mean_time;
    }
    if (y.probability > 0.0) {
        fate.epidemic_mean_time = y.time / y.probability;
        fate.epidemic_time_variance = y.time_square / y.probability - fate.epidemic_mean_time * fate.epidemic_mean_time;
    }
    return fate;
}

std::vector<double> outbreak_deaths_law(double lambda, double mu, int n0, double K)
{
    // The largest number of births: everybody not removed and not yet infected. Each
    // pass over the births goes through n0 + B states.
    if (n0 <= 0)
        return {1.0};
    const double most_births = std::max(0.0, std::floor(K) - n0);
    if (!within(most_births + 1.0, MOST_STATES) || !within((most_births + 1.0) * (most_births + n0), MOST_WORK))
        return {};
    const int births = static_cast<int>(most_births);
    std::vector<double> law(births + 1, 0.0);
    // current[D]: the probability of the state (B, D) for the B of the pass, D = 0..n0 + B - 1.
    std::vector<double> current(n0, 0.0), next;
    current[0] = 1.0;
    for (int B = 0; B <= births; ++B) {
        next.assign(n0 + B + 1, 0.0);
        for (int D = 0; D < n0 + B; ++D) {
            double mass = current[D];
            if (mass == 0.0)
                continue;
            int n = n0 + B - D;
            double left = K - D;
            double q = static_cast<double>(n) >= left ? 1.0
                                                       : grid_probability(mu / ((1.0 - n / left) * lambda + mu));
            // A death from n = 1 ends the chain after D + 1 deaths, n0 + B of them.
            if (n == 1)
                law[B] += mass * q;
            else
                current[D + 1] += mass * q;
            next[D] += mass * (1.0 - q);
        }
        current.swap(next);
    }
    return law;
}

} // namespace theory
