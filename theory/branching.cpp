/*
 * Computes moments, extinction probabilities and size laws of a continuous-time branching process
 * in which an individual is replaced, at rate lambda, by 0 to 4 offspring. Extinction of one line
 * comes from integrating an equation driven by the generating function, and N0 independent lines
 * give its power. The size law comes from the forward equations on a truncated state space, solved
 * at two step lengths to expose the error. That law at T then feeds the extinction probability
 * after T and the scaled moments.
 */
#include "theory/branching.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "theory/uniform_grid.h"
#include "theory/work_bounds.h"

namespace theory {

bool is_probability_law(const BranchingLaw& law)
{
    bool entries_in_range = std::all_of(law.p, law.p + 4, [](double p) { return p >= 0.0 && p <= 1.0; });
    // When p[4] is formed as one minus the other entries, rounding can leave it a hair below zero,
    // which is tolerated; a clearly negative value means the others sum to more than one.
    return entries_in_range && law.p[4] >= -4.0 * std::numeric_limits<double>::epsilon();
}

double branching_law_mean(const BranchingLaw& law)
{
    double m = 0.0;
    for (int k = 1; k <= 4; ++k)
        m += k * law.p[k];
    return m;
}

double branching_law_variance(const BranchingLaw& law)
{
    double second = 0.0;
    for (int k = 1; k <= 4; ++k)
        second += k * k * law.p[k];
    double m = branching_law_mean(law);
    return second - m * m;
}

double branching_generating_function(const BranchingLaw& law, double s)
{
    return (((law.p[4] * s + law.p[3]) * s + law.p[2]) * s + law.p[1]) * s + law.p[0];
}

BranchingLaw grid_branching_law(const BranchingLaw& entered)
{
    BranchingLaw realised{};
    double c = 0.0;
    double below = 0.0;
    // The cumulative sums go through grid_probability, not the single entries, so the differences
    // telescope and the realised law sums to one up to rounding. entered.p[4] is not read: the
    // last entry is whatever remains.
    for (int k = 0; k <= 3; ++k) {
        c = (k == 0) ? entered.p[0] : c + entered.p[k];
        double up_to = grid_probability(c);
        realised.p[k] = up_to - below;
        below = up_to;
    }
    realised.p[4] = 1.0 - below;
    return realised;
}

double branching_mean(int N0, double lambda, double m, double t)
{
    return N0 * std::exp((m - 1.0) * lambda * t);
}

double branching_variance(const BranchingLaw& law, double lambda, int N0, double t)
{
    double m = branching_law_mean(law);
    double sigma2 = branching_law_variance(law);
    // At m = 1 the general formula divides by zero; this is its limit, linear in t.
    if (m == 1.0)
        return N0 * lambda * sigma2 * t;
    double growth_minus_one = std::expm1((m - 1.0) * lambda * t);
    return N0 * (growth_minus_one + 1.0) * growth_minus_one * (sigma2 / (m - 1.0) + m - 1.0);
}

namespace {

// One classical Runge-Kutta step of length h of F' = lambda * (f(F) - F), the equation of
// a line's extinction probability F by the time t.
double extinction_step(const BranchingLaw& law, double lambda, double F, double h)
{
    // The slope depends on F alone, so no stage needs a time. It vanishes where f(F) = F, which is
    // why F levels off at a fixed point.
    auto slope = [&](double G) { return lambda * (branching_generating_function(law, G) - G); };
    double k1 = slope(F);
    double k2 = slope(F + 0.5 * h * k1);
    double k3 = slope(F + 0.5 * h * k2);
    double k4 = slope(F + h * k3);
    return F + h / 6.0 * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
}

} // namespace

double branching_line_extinct_by(const BranchingLaw& law, double lambda, double t, int steps)
{
    if (!within(steps, MOST_WORK))
        return std::numeric_limits<double>::quiet_NaN();
    double h = t / steps;
    double F = 0.0;
    for (int i = 0; i < steps; ++i)
        F = extinction_step(law, lambda, F, h);
    return F;
}

std::vector<double> branching_line_extinct_on_grid(const BranchingLaw& law, double lambda, double h, int count,
                                                   int substeps)
{
    if (!within(count, MOST_GRID_POINTS) || substeps < 1 || !within(static_cast<double>(count) * substeps, MOST_WORK))
        return {};
    const double step = h / substeps;
    // One pass carries F from point to point, so values[k] belongs to time k * h and values[0]
    // stays 0, a line being alive at the start.
    std::vector<double> values(static_cast<std::size_t>(count) + 1, 0.0);
    double F = 0.0;
    for (int k = 1; k <= count; ++k) {
        for (int i = 0; i < substeps; ++i)
            F = extinction_step(law, lambda, F, step);
        values[k] = F;
    }
    return values;
}

Solved branching_extinct_by(const BranchingLaw& law, double lambda, int N0, double t, int steps)
{
    if (t <= 0.0)
        return {N0 == 0 ? 1.0 : 0.0, 0.0};
    // All N0 independent lines must die out, hence the power. The run with twice the steps is
    // returned, and its distance from the coarser one serves as the error estimate.
    double coarse = std::pow(branching_line_extinct_by(law, lambda, t, steps), N0);
    double fine = std::pow(branching_line_extinct_by(law, lambda, t, 2 * steps), N0);
    return {fine, std::fabs(fine - coarse)};
}

namespace {

// The forward equations' right-hand side on 0..largest; the last entry of `rate` is
// the flow out of the state space.
void forward_rates(const BranchingLaw& law, double lambda, const std::vector<double>& P, std::vector<double>& rate)
{
    // rate needs one entry more than P. State 0 has no outflow, so the loop starts at 1 and
    // extinct mass stays put.
    int largest = static_cast<int>(P.size()) - 1;
    std::fill(rate.begin(), rate.end(), 0.0);
    for (int j = 1; j <= largest; ++j) {
        double out = lambda * j * P[j];
        if (out == 0.0)
            continue;
        rate[j] -= out;
        for (int c = 0; c <= 4; ++c) {
            // The parent is replaced by its c offspring: from j = 3, c = 0 leads to 2 and c = 4 to
            // 6. With c = 1 the mass returns to j and cancels part of the outflow.
            int target = j + c - 1;
            if (target <= largest)
                rate[target] += out * law.p[c];
            else
                rate[largest + 1] += out * law.p[c];
        }
    }
}

// P(T) with the lost mass as entry largest + 1, by `steps` RK4 steps.
std::vector<double> solve_forward(const BranchingLaw& law, double lambda, int N0, double T, int largest, long steps)
{
    int size = largest + 2;
    std::vector<double> P(size, 0.0);
    if (N0 <= largest)
        P[N0] = 1.0;
    else
        P[largest + 1] = 1.0;
    // view holds the states without the lost-mass entry. Passing P itself would make forward_rates
    // treat that entry as a population of largest + 1 and let it flow back.
    std::vector<double> k1(size), k2(size), k3(size), k4(size), probe(size), view(largest + 1);
    auto rates = [&](const std::vector<double>& at, std::vector<double>& rate) {
        std::copy(at.begin(), at.begin() + largest + 1, view.begin());
        forward_rates(law, lambda, view, rate);
    };
    double h = T / static_cast<double>(steps);
    for (long s = 0; s < steps; ++s) {
        rates(P, k1);
        for (int i = 0; i < size; ++i)
            probe[i] = P[i] + 0.5 * h * k1[i];
        rates(probe, k2);
        for (int i = 0; i < size; ++i)
            probe[i] = P[i] + 0.5 * h * k2[i];
        rates(probe, k3);
        for (int i = 0; i < size; ++i)
            probe[i] = P[i] + h * k3[i];
        rates(probe, k4);
        for (int i = 0; i < size; ++i)
            P[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
    }
    return P;
}

} // namespace

SizeLaw branching_size_law(const BranchingLaw& law, double lambda, int N0, double T, int largest)
{
    SizeLaw result;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (N0 < 0 || !within(largest + 2.0, MOST_STATES) || std::isnan(T) || !(lambda >= 0.0))
        return {{}, nan, nan};
    if (T <= 0.0) {
        result.probability.assign(largest + 1, 0.0);
        if (N0 <= largest)
            result.probability[N0] = 1.0;
        result.truncated_mass = N0 <= largest ? 0.0 : 1.0;
        result.halving_change = 0.0;
        return result;
    }
    // The fastest state leaves at rate lambda * largest, so the second bound keeps h times that
    // rate at 1/2 or less, where RK4 is stable. With lambda = 1, largest = 1000 and T = 10 it
    // gives 0.0005 against 0.05, hence 20000 steps. If lambda or largest is 0 the bound is
    // infinite and T / 200 decides.
    double h = std::min(T / 200.0, 1.0 / (2.0 * lambda * largest));
    // The two solutions take 3 steps * (largest + 2) states * 4 stages of work.
    double planned = std::ceil(T / h);
    if (!within(planned * 12.0 * (largest + 2.0), MOST_WORK))
        return {{}, nan, nan};
    long steps = static_cast<long>(planned);
    std::vector<double> coarse = solve_forward(law, lambda, N0, T, largest, steps);
    std::vector<double> fine = solve_forward(law, lambda, N0, T, largest, 2 * steps);
    result.probability.assign(fine.begin(), fine.begin() + largest + 1);
    result.truncated_mass = fine[largest + 1];
    result.halving_change = 0.0;
    // Includes the lost-mass entry, so an unsettled truncated_mass shows up here too.
    for (int i = 0; i <= largest + 1; ++i)
        result.halving_change = std::max(result.halving_change, std::fabs(fine[i] - coarse[i]));
    return result;
}

double branching_recorded_extinction(const BranchingLaw& law, double lambda, int N0, double T, const SizeLaw& at_T,
                                     double t)
{
    if (t <= T)
        return branching_extinct_by(law, lambda, N0, t).value;
    if (at_T.probability.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    // Past T only a population of exactly 1 counts, and only if its next event, at rate lambda,
    // leaves no offspring. at_T must therefore be the size law at this same T.
    return at_T.probability[0] + at_T.probability[1] * law.p[0] * (1.0 - std::exp(-lambda * (t - T)));
}

namespace {

// E[(T + X)^-j] for X exponential of rate c: the integral of e^(-y) (T + y / c)^-j over
// y in (0, 60) by Simpson's rule (the rest of the range weighs below e^-60 T^-j).
double inverse_power_expectation(double T, double c, int j)
{
    // Simpson's rule needs an even number of intervals; the weights then run 1, 4, 2, ..., 4, 1. T
    // must be positive, as the point y = 0 evaluates T^-j.
    const int intervals = 6000;
    const double top = 60.0;
    double h = top / intervals;
    double sum = 0.0;
    for (int i = 0; i <= intervals; ++i) {
        double y = i * h;
        double f = std::exp(-y) * std::pow(T + y / c, -j);
        double weight = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sum += weight * f;
    }
    return sum * h / 3.0;
}

} // namespace

ScaledMoments scaled_size_moments(const SizeLaw& at_T, double process_lambda, int N0, double T, double g_lambda,
                                  double g_mean, double g_variance)
{
    ScaledMoments moments{0.0, 0.0};
    int largest = static_cast<int>(at_T.probability.size()) - 1;
    // The linear normalisation integrates two expectations of 6001 points per state.
    if (largest < 0 || (g_mean == 1.0 && !within(largest * 12002.0, MOST_WORK)))
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    for (int n = 1; n <= largest; ++n) {
        double P = at_T.probability[n];
        if (P == 0.0)
            continue;
        // A population of n stays unchanged until its next event, an exponential time X of rate c
        // after T. first and second are the expected inverse normalisation at T + X and its
        // square: scale * (T + X) when g_mean is 1, otherwise exp(a * (T + X)).
        double c = n * process_lambda;
        double first;
        double second;
        if (g_mean == 1.0) {
            double scale = g_lambda * g_variance / 2.0;
            first = inverse_power_expectation(T, c, 1) / scale;
            second = inverse_power_expectation(T, c, 2) / (scale * scale);
        } else {
            double a = (g_mean - 1.0) * g_lambda;
            first = std::exp(-a * T) * c / (c + a);
            // E[exp(-2aX)] is finite only while c + 2a > 0. With c = 1 and a = -0.5 the integral
            // diverges, although the first moment still has the factor 1 / 0.5 = 2.
            second = (c + 2.0 * a > 0.0) ? std::exp(-2.0 * a * T) * c / (c + 2.0 * a)
                                         : std::numeric_limits<double>::infinity();
        }
        moments.mean += P * n * first;
        moments.second_moment += P * n * n * second;
    }
    moments.mean /= N0;
    // The cast makes the product a double, since N0 * N0 could overflow an int.
    moments.second_moment /= static_cast<double>(N0) * N0;
    return moments;
}

} // namespace theory
