/*
 * Computes how the size of a branching population is distributed when its offspring law changes
 * from p to q once the size reaches K, using the rate and probabilities as the uniform grid
 * realises them. A table of jump rates feeds the forward equations on sizes 0 to max_size, and
 * fourth-order Runge-Kutta steps carry them from the initial size to T, with the mass that jumps
 * past max_size summed apart. twolaw_size_law integrates twice to gauge the step error,
 * twolaw_recorded_law adjusts that result, and twolaw_moments follows a single run through a
 * callback. The work bounds are checked before the tables are allocated.
 */
#include "theory/twolaw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "theory/uniform_grid.h"
#include "theory/work_bounds.h"

namespace theory {

BranchingLaw twolaw_law_at(const TwoLawProcess& process, std::int32_t n)
{
    // A population of exactly K has reached the capacity.
    return grid_branching_law(n < process.K ? process.p : process.q);
}

// K and q are not read: this is the mean of plain branching under p, which is the two-law
// process's own mean when q equals p.
double twolaw_equal_mean(const TwoLawProcess& process, double t)
{
    double m = branching_law_mean(grid_branching_law(process.p));
    return branching_mean(process.initial_size, grid_rate(process.lambda), m, t);
}

double twolaw_equal_variance(const TwoLawProcess& process, double t)
{
    return branching_variance(grid_branching_law(process.p), grid_rate(process.lambda), process.initial_size, t);
}

namespace {

struct Jumps {
    // rate[n][k]: the rate at size n of a death with k offspring.
    std::vector<std::array<double, 5>> rate;
};

Jumps jump_rates(const TwoLawProcess& process, std::int32_t max_size)
{
    Jumps jumps;
    jumps.rate.resize(max_size + 1);
    double lambda = grid_rate(process.lambda);
    BranchingLaw below = grid_branching_law(process.p);
    BranchingLaw over = grid_branching_law(process.q);
    for (std::int32_t n = 0; n <= max_size; ++n) {
        const BranchingLaw& law = n < process.K ? below : over;
        // Each of the n individuals dies at rate lambda, so size 0 gets rate 0 and is absorbing.
        // With n = 3, lambda = 2 and p(0) = 0.25, size 3 falls to 2 at rate 1.5.
        for (int k = 0; k <= 4; ++k)
            jumps.rate[n][k] = n * lambda * law.p[k];
    }
    return jumps;
}

// dP/dt and the rate at which mass leaves the truncated states.
void forward_derivative(const Jumps& jumps, const std::vector<double>& P, std::vector<double>& dP, double& lost)
{
    const std::int32_t max_size = static_cast<std::int32_t>(P.size()) - 1;
    std::fill(dP.begin(), dP.end(), 0.0);
    lost = 0.0;
    for (std::int32_t n = 1; n <= max_size; ++n) {
        if (P[n] == 0.0)
            continue;
        for (int k = 0; k <= 4; ++k) {
            if (k == 1)
                continue; // one offspring leaves the size as it was
            double flow = jumps.rate[n][k] * P[n];
            dP[n] -= flow;
            // From n = 5, k = 0 leads to 4 and k = 4 to 8; with max_size = 7 the second flow goes
            // to lost. What leaves dP[n] enters either dP or lost, so the total mass is kept.
            std::int32_t to = n + k - 1;
            if (to <= max_size)
                dP[to] += flow;
            else
                lost += flow;
        }
    }
}

} // namespace

namespace {

struct Integrated {
    std::vector<double> probability;
    double truncated;
};

// Whether the forward equations on 0..max_size in `steps` steps can be integrated
// within the work bounds, from a size the states can start from.
bool integrable(const TwoLawProcess& process, double T, std::int32_t max_size, double steps)
{
    // With max_size = 999 the product 1000 * steps * 4 reaches MOST_WORK at 100000 steps, the most
    // that pass. A negative initial_size is refused because it would be used as an index into P.
    double states = static_cast<double>(max_size) + 1.0;
    return process.initial_size >= 0 && max_size >= 0 && steps >= 1.0 && !std::isnan(T) &&
           within(states, MOST_STATES) && within(states * steps * 4.0, MOST_WORK);
}

constexpr double NOT_SOLVED = std::numeric_limits<double>::quiet_NaN();

// The law at T; `after_step`, where given, sees the law after each step.
Integrated integrate_forward(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps,
                             const std::function<void(std::int32_t, const std::vector<double>&, double)>& after_step = {})
{
    Jumps jumps = jump_rates(process, max_size);
    const std::size_t states = static_cast<std::size_t>(max_size) + 1;
    std::vector<double> P(states, 0.0), stage(states), k1(states), k2(states), k3(states), k4(states);
    double truncated = 0.0;
    // A start above the table leaves P at zero and counts the whole mass as truncated, so the two
    // still add up to 1.
    if (process.initial_size <= max_size)
        P[process.initial_size] = 1.0;
    else
        truncated = 1.0;
    // The scheme is explicit, so h has to be small against 1 / (max_size * lambda), the time scale
    // of the fastest state, for the integration to stay stable.
    const double h = T / steps;
    double l1, l2, l3, l4;
    for (std::int32_t step = 0; step < steps; ++step) {
        forward_derivative(jumps, P, k1, l1);
        for (std::size_t n = 0; n < states; ++n)
            stage[n] = P[n] + 0.5 * h * k1[n];
        forward_derivative(jumps, stage, k2, l2);
        for (std::size_t n = 0; n < states; ++n)
            stage[n] = P[n] + 0.5 * h * k2[n];
        forward_derivative(jumps, stage, k3, l3);
        for (std::size_t n = 0; n < states; ++n)
            stage[n] = P[n] + h * k3[n];
        forward_derivative(jumps, stage, k4, l4);
        for (std::size_t n = 0; n < states; ++n)
            P[n] += h / 6.0 * (k1[n] + 2.0 * k2[n] + 2.0 * k3[n] + k4[n]);
        // The loss is integrated with the same weights as P, which keeps their sum at 1 up to
        // rounding. Mass counted here does not return, even though a real population could shrink
        // below max_size again.
        truncated += h / 6.0 * (l1 + 2.0 * l2 + 2.0 * l3 + l4);
        if (after_step)
            after_step(step + 1, P, truncated);
    }
    return {P, truncated};
}

} // namespace

SizeLaw twolaw_size_law(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps)
{
    // The fine and the coarse integration: one and a half times `steps`.
    if (!integrable(process, T, max_size, 1.5 * steps))
        return {{}, NOT_SOLVED, NOT_SOLVED};
    Integrated fine = integrate_forward(process, T, max_size, steps);
    // Both runs share max_size, so their tables match entry by entry. The largest difference
    // estimates the step error; the fine law is returned as it is, without extrapolation.
    Integrated coarse = integrate_forward(process, T, max_size, std::max(1, steps / 2));
    double change = 0.0;
    for (std::size_t n = 0; n < fine.probability.size(); ++n)
        change = std::max(change, std::fabs(fine.probability[n] - coarse.probability[n]));
    return {fine.probability, fine.truncated, change};
}

SizeLaw twolaw_recorded_law(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps)
{
    SizeLaw law = twolaw_size_law(process, T, max_size, steps);
    // A refused computation has an empty table and passes through untouched, as does a table
    // holding size 0 alone.
    if (law.probability.size() >= 2) {
        double childless = twolaw_law_at(process, 1).p[0];
        // Moves the share of size 1 whose next death leaves no offspring to size 0, keeping the
        // sum: with P(1) = 0.2 and p(0) = 0.25, 0.05 moves.
        double late_extinction = law.probability[1] * childless;
        law.probability[0] += late_extinction;
        law.probability[1] -= late_extinction;
    }
    return law;
}

TwoLawMoments twolaw_moments(const TwoLawProcess& process, double T, std::int32_t max_size, std::int32_t steps,
                             std::int32_t points)
{
    TwoLawMoments moments;
    if (points < 1 || !integrable(process, T, max_size, static_cast<double>(steps) + points))
        return moments;
    // Rounds up so that the points fall on whole steps: 10 steps and 4 points give 3 steps per
    // point, 12 in total, recorded at 0, 3, 6, 9 and 12. The total stays below steps + points, the
    // figure checked above.
    std::int32_t per_point = std::max<std::int32_t>(1, (steps + points - 1) / points);
    auto record = [&](std::int32_t step, const std::vector<double>& P, double truncated) {
        if (step % per_point != 0)
            return;
        double mean = 0.0, square = 0.0;
        for (std::size_t n = 1; n < P.size(); ++n) {
            double k = static_cast<double>(n);
            mean += k * P[n];
            square += k * k * P[n];
        }
        moments.time.push_back(T * step / (static_cast<double>(per_point) * points));
        moments.mean.push_back(mean);
        moments.variance.push_back(square - mean * mean);
        moments.extinct.push_back(P[0]);
        moments.truncated.push_back(truncated);
    };
    std::vector<double> start(static_cast<std::size_t>(max_size) + 1, 0.0);
    if (process.initial_size <= max_size)
        start[static_cast<std::size_t>(process.initial_size)] = 1.0;
    // The integration reports from step 1 on, so time 0 is recorded here and the table has points
    // + 1 rows.
    record(0, start, process.initial_size <= max_size ? 0.0 : 1.0);
    integrate_forward(process, T, max_size, per_point * points, record);
    return moments;
}

} // namespace theory
