/*
 * Computes expected counts, variances, ages and extinction probabilities of branching processes
 * whose lifetimes take the 32768 values a discrete uniform variate can give. A shape value first
 * becomes a sorted table of lifetimes; the table is then cut into probability increments on a time
 * grid, and renewal equations are marched forward over that grid. Entry points check that the
 * table is complete and the grid affordable before they allocate it, and answer with empty grids
 * or NaN otherwise. The age queries read a profile solved beforehand, and the brood mean reads
 * measures that can be built once and reused.
 */
#include "theory/age_dependent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "theory/work_bounds.h"

namespace theory {

namespace {

// The uniform variate takes the values j/32768, j = 1..GRID_VALUES.
constexpr int GRID_VALUES = 32768;

} // namespace

// Tabulates the lifetimes U^(1/a) for each grid value U, rounded to float. With a = 2, j = 8192
// gives U = 0.25 and the lifetime 0.5. A refused exponent leaves the table empty, which complete()
// detects later.
LifetimeLaw realised_lifetime_law(float a)
{
    LifetimeLaw law;
    // An exponent of 0 or less (or not a number) gives no lifetime law on (0, 1].
    if (!(a > 0.0f))
        return law;
    law.lifetimes.reserve(GRID_VALUES);
    double e = 1.0 / static_cast<double>(a);
    for (int j = 1; j <= GRID_VALUES; ++j)
        law.lifetimes.push_back(static_cast<float>(std::pow(static_cast<double>(j) / GRID_VALUES, e)));
    // lifetime_distribution searches this table by bisection, so it has to be in ascending order.
    std::sort(law.lifetimes.begin(), law.lifetimes.end());
    return law;
}

// The share of tabulated lifetimes at or below x: a step function that includes a lifetime equal
// to x. With a = 1 and x = 0.5, 16384 of 32768 lifetimes count, giving 0.5. An empty table gives
// 0, so its survival is 1.
double lifetime_distribution(const LifetimeLaw& law, double x)
{
    auto end = std::upper_bound(law.lifetimes.begin(), law.lifetimes.end(), x,
                                [](double value, float lifetime) { return value < static_cast<double>(lifetime); });
    return static_cast<double>(end - law.lifetimes.begin()) / GRID_VALUES;
}

double lifetime_survival(const LifetimeLaw& law, double x)
{
    return 1.0 - lifetime_distribution(law, x);
}

double grid_value(const GridFunction& f, double t)
{
    double position = t / f.step;
    // The negated comparison also catches a position that is not a number. The empty case must
    // leave here, because size() - 1 below would wrap around.
    if (f.values.empty() || !(position >= 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    if (position >= static_cast<double>(f.values.size() - 1))
        return f.values.back();
    std::size_t below = static_cast<std::size_t>(std::floor(position));
    if (below + 1 >= f.values.size())
        return f.values.back();
    double weight = position - static_cast<double>(below);
    return (1.0 - weight) * f.values[below] + weight * f.values[below + 1];
}

namespace {

// NaN compares unequal even to itself, so callers have to test for it with std::isnan rather than
// ==.
constexpr double NOT_SOLVED = std::numeric_limits<double>::quiet_NaN();

// Whether the grid of `step` up to `horizon`, against a measure over (0, reach], can be
// solved within the work bounds: `solves` renewal equations, each a sum over the
// measure's cells at every point.
bool grid_solvable(double horizon, double step, double reach, double solves)
{
    if (!(step > 0.0) || !(horizon >= 0.0))
        return false;
    // The sizes are estimated in doubles, so a huge quotient is refused before grid_points
    // converts it to an integer. The extra 2 covers rounding up and the point at 0.
    double points = horizon / step + 2.0;
    double cells = reach / step + 2.0;
    return within(points, MOST_GRID_POINTS) && within(cells, MOST_GRID_POINTS) &&
           within(points * std::min(points, cells) * solves, MOST_WORK);
}

// The realised law has its 32768 lifetimes.
bool complete(const LifetimeLaw& law)
{
    return law.lifetimes.size() == static_cast<std::size_t>(GRID_VALUES);
}

// The grid t_i = i * step, i = 0..n, that reaches `horizon`.
std::size_t grid_points(double horizon, double step)
{
    // The 1e-9 absorbs division error: a quotient a hair above 10 gives 11 points, not 12. The
    // final 1 counts t_0.
    return static_cast<std::size_t>(std::ceil(horizon / step - 1e-9)) + 1;
}

// The cell (t_{c-1}, t_c] that holds x > 0.
std::size_t cell_of(double x, double step)
{
    // The division can round across a cell border, so the guess is corrected against the products
    // c * step, the same products the grid points are computed from. With step 0.1, x = 0.25 lands
    // in cell 3.
    std::size_t c = static_cast<std::size_t>(std::ceil(x / step));
    while (static_cast<double>(c) * step < x)
        ++c;
    while (c > 1 && static_cast<double>(c - 1) * step >= x)
        --c;
    return std::max<std::size_t>(c, 1);
}

std::vector<double> survival_on_grid(const LifetimeLaw& law, std::size_t points, double step)
{
    std::vector<double> survival(points);
    for (std::size_t i = 0; i < points; ++i)
        survival[i] = lifetime_survival(law, static_cast<double>(i) * step);
    return survival;
}

} // namespace

// Entry j is the probability of a lifetime in (t_{j-1}, t_j]; entry 0 stays 0 so that indices
// match grid points. With a = 1 and step 0.5 the increments are 0, 0.5, 0.5.
GridMeasure lifetime_measure(const LifetimeLaw& law, double step)
{
    std::size_t cells = grid_points(1.0, step) - 1;
    GridMeasure F{step, std::vector<double>(cells + 1, 0.0)};
    // Starting from 0 rather than from the distribution at 0 puts lifetimes that rounded to 0 into
    // the first cell.
    double before = 0.0;
    for (std::size_t j = 1; j <= cells; ++j) {
        double at = lifetime_distribution(law, static_cast<double>(j) * step);
        F.increments[j] = at - before;
        before = at;
    }
    return F;
}

// Integrates Y(t_i - s) against F, taking the mean of Y at the two ends of each cell. With
// increments 0, 0.5, 0.5 and Y = 1, 2, 4, i = 2 gives 0.5 * (0.5 * 6 + 0.5 * 3) = 2.25. F must
// have at least one entry and Y at least i + 1; i = 0 gives 0.
double convolve(const GridMeasure& F, const std::vector<double>& Y, std::size_t i)
{
    std::size_t J = std::min(i, F.increments.size() - 1);
    double sum = 0.0;
    for (std::size_t j = 1; j <= J; ++j)
        sum += F.increments[j] * (Y[i - j] + Y[i - j + 1]);
    return 0.5 * sum;
}

// Solves X = forcing + m * (F convolved with X) point by point, each value using only earlier
// ones. Both inputs must be non-empty.
GridFunction solve_renewal(const std::vector<double>& forcing, const GridMeasure& F, double m)
{
    GridFunction X{F.step, std::vector<double>(forcing.size(), 0.0)};
    const std::size_t J = F.increments.size() - 1;
    const double first = J >= 1 ? F.increments[1] : 0.0;
    X.values[0] = forcing[0];
    for (std::size_t i = 1; i < forcing.size(); ++i) {
        // Every cell but the one next to t_i, whose trapezoid holds X(t_i) itself.
        double sum = first * X.values[i - 1];
        for (std::size_t j = 2; j <= std::min(i, J); ++j)
            sum += F.increments[j] * (X.values[i - j] + X.values[i - j + 1]);
        // X(t_i) stands on both sides of the equation, so its share is moved into the divisor,
        // which is positive while m * first is below 2. With forcing 1, first = 0.5, m = 2 and
        // X(0) = 1, the first step gives 1.5 / 0.5 = 3.
        X.values[i] = (forcing[i] + 0.5 * m * sum) / (1.0 - 0.5 * m * first);
    }
    return X;
}

// Solves for one initial individual and scales by the initial size, which holds for means and
// variances because the initial individuals' lines are independent. A refused input returns grids
// without values.
AgeDependentMoments age_dependent_moments(const AgeDependentProcess& process, double horizon, double step)
{
    LifetimeLaw law = realised_lifetime_law(process.a);
    if (!complete(law) || process.initial_size < 0 || !grid_solvable(horizon, step, 1.0, 3.0))
        return {{step, {}}, {step, {}}};
    BranchingLaw realised = grid_branching_law(process.law);
    const double m = branching_law_mean(realised);
    // E[k(k - 1)] = sigma^2 + m^2 - m.
    const double f2 = branching_law_variance(realised) + m * m - m;
    const std::size_t points = grid_points(horizon, step);
    GridMeasure G = lifetime_measure(law, step);
    std::vector<double> survival = survival_on_grid(law, points, step);

    GridFunction M1 = solve_renewal(survival, G, m);
    std::vector<double> squared(points), forcing(points);
    for (std::size_t i = 0; i < points; ++i)
        squared[i] = M1.values[i] * M1.values[i];
    // The second moment obeys the same renewal equation as the mean, with an added forcing from
    // pairs of different children of one parent. M1 must therefore be solved first.
    for (std::size_t i = 0; i < points; ++i)
        forcing[i] = survival[i] + f2 * convolve(G, squared, i);
    GridFunction V1 = solve_renewal(forcing, G, m);

    const double N0 = process.initial_size;
    AgeDependentMoments moments{{step, std::vector<double>(points)}, {step, std::vector<double>(points)}};
    for (std::size_t i = 0; i < points; ++i) {
        moments.mean.values[i] = N0 * M1.values[i];
        // V1 is the second moment E[Z^2], so the squared mean is taken off before scaling.
        moments.variance.values[i] = N0 * (V1.values[i] - squared[i]);
    }
    return moments;
}

// Splits the expected population at T by age. Cell j covers ages from (j - 1) * h to j * h, while
// the initial individuals, all aged exactly T, are kept apart in initial_alive. Empty born and
// alive vectors mark a profile that was not solved.
AgeProfile age_profile_at(const AgeDependentProcess& process, double T, double step)
{
    AgeProfile profile;
    profile.T = T;
    profile.step = step;
    profile.initial_alive = NOT_SOLVED;
    profile.law = realised_lifetime_law(process.a);
    if (!complete(profile.law) || process.initial_size < 0 || !(T > 0.0) || !grid_solvable(T, step, 1.0, 1.0))
        return profile;
    const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(T / step - 1e-9)));
    // The step is shrunk so that T falls on a grid point: T = 1 with step 0.3 gives n = 4 and h =
    // 0.25. Later readers must use this stored step, not the requested one.
    profile.step = T / static_cast<double>(n);
    const double h = profile.step;
    const double m = branching_law_mean(grid_branching_law(process.law));
    const double N0 = process.initial_size;

    std::vector<double> forcing(n + 1);
    for (std::size_t i = 0; i <= n; ++i)
        forcing[i] = N0 * lifetime_distribution(profile.law, static_cast<double>(i) * h);
    // The solution is the expected number of deaths up to each time: those of the initial
    // individuals plus those of their descendants.
    GridFunction deaths = solve_renewal(forcing, lifetime_measure(profile.law, h), m);

    profile.born.assign(n + 1, 0.0);
    profile.alive.assign(n + 1, 0.0);
    for (std::size_t i = 1; i <= n; ++i) {
        // Born in (t_{i-1}, t_i]: ages at T in [T - t_i, T - t_{i-1}), the age cell n - i + 1.
        std::size_t j = n - i + 1;
        // Children are born at their parent's death, m on average, so births in a cell are m times
        // the rise in deaths.
        double born = m * (deaths.values[i] - deaths.values[i - 1]);
        // Ages within a cell are spread over its width, so survival is averaged over its two ends.
        double survival = 0.5 * (lifetime_survival(profile.law, static_cast<double>(j - 1) * h) +
                                 lifetime_survival(profile.law, static_cast<double>(j) * h));
        profile.born[j] = born;
        profile.alive[j] = born * survival;
    }
    profile.initial_alive = N0 * lifetime_survival(profile.law, T);
    return profile;
}

// Counts ages in [x1, x2), taking a partly covered cell in proportion. With h = 0.25, the range
// [0.1, 0.5) takes 0.6 of cell 1 and all of cell 2.
double expected_ages_between(const AgeProfile& profile, double x1, double x2)
{
    if (profile.alive.empty())
        return NOT_SOLVED;
    const double h = profile.step;
    double sum = 0.0;
    for (std::size_t j = 1; j < profile.alive.size(); ++j) {
        double low = static_cast<double>(j - 1) * h;
        double high = static_cast<double>(j) * h;
        double overlap = std::min(high, x2) - std::max(low, x1);
        if (overlap > 0.0)
            sum += profile.alive[j] * overlap / h;
    }
    // The initial individuals sit at the single age T, so they count in full or not at all.
    if (profile.T >= x1 && profile.T < x2)
        sum += profile.initial_alive;
    return sum;
}

// Expected number whose remaining life lies in (r1, r2], with each birth cell placed at its middle
// age.
double expected_remaining_between(const AgeProfile& profile, double r1, double r2)
{
    if (profile.born.empty())
        return NOT_SOLVED;
    const double h = profile.step;
    auto within = [&](double x) {
        return lifetime_distribution(profile.law, x + r2) - lifetime_distribution(profile.law, x + r1);
    };
    double sum = 0.0;
    // This weighs births, not survivors: the chance that a lifetime ends between x + r1 and x + r2
    // already includes surviving to age x when r1 is not negative.
    for (std::size_t j = 1; j < profile.born.size(); ++j)
        sum += profile.born[j] * within((static_cast<double>(j) - 0.5) * h);
    // Dividing by survival makes the chance conditional on being alive at T. The test avoids 0 / 0
    // once T is at or beyond the longest lifetime.
    double N0_share = profile.initial_alive > 0.0 ? within(profile.T) / lifetime_survival(profile.law, profile.T) : 0.0;
    return sum + profile.initial_alive * N0_share;
}

// An unsolved profile gives NaN, which keeps it distinct from an expected count of 0.
double expected_alive(const AgeProfile& profile)
{
    if (profile.alive.empty())
        return NOT_SOLVED;
    double sum = profile.initial_alive;
    for (double x : profile.alive)
        sum += x;
    return sum;
}

// Finds the growth rate alpha at which m times the mean of exp(-alpha * L) equals 1, by bisection.
// At alpha = 0 the excess is m - 1, so m above 1 gives a positive rate and m between 0 and 1 a
// negative one.
double malthusian_parameter(const AgeDependentProcess& process)
{
    LifetimeLaw law = realised_lifetime_law(process.a);
    const double m = branching_law_mean(grid_branching_law(process.law));
    if (!complete(law) || !std::isfinite(m))
        return NOT_SOLVED;
    auto excess = [&](double alpha) {
        double sum = 0.0;
        for (float L : law.lifetimes)
            sum += std::exp(-alpha * static_cast<double>(L));
        return m * sum / GRID_VALUES - 1.0;
    };
    // The excess falls with alpha; widen the bracket until it changes sign.
    // With m = 0 (or m below 0) no alpha has the excess 0: the doublings stop at the
    // largest double, past which the bracket is not a number.
    double low = -1.0, high = 1.0;
    for (int i = 0; i < 1100 && excess(low) < 0.0; ++i)
        low *= 2.0;
    for (int i = 0; i < 1100 && excess(high) > 0.0; ++i)
        high *= 2.0;
    // Written as negations so that a NaN excess at either end is also refused.
    if (!(excess(low) >= 0.0) || !(excess(high) <= 0.0))
        return NOT_SOLVED;
    // The tolerance is relative for large rates and absolute near 0; the cap of 200 halvings ends
    // the loop where doubles are too coarse to meet it.
    for (int i = 0; i < 200 && high - low > 1e-13 * std::max(1.0, std::fabs(low)); ++i) {
        double middle = 0.5 * (low + high);
        (excess(middle) > 0.0 ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

namespace {

// A child's age at its childbirth, for the uniform variate j/32768.
double child_offset(int j)
{
    double U = static_cast<double>(j) / GRID_VALUES;
    return static_cast<double>(static_cast<float>((U + U + 1.0) * 0.15));
}

// An initial individual's childbirth as a share of its lifetime, for the variate j/32768.
double initial_share(int j)
{
    double U = static_cast<double>(j) / GRID_VALUES;
    return (U + U + 1.0) * 0.2;
}

// #{j in 1..32768 : initial_share(j) * lifetime <= x} (or < x when `strict`); the share
// grows with j, so the count is found from its linear formula and corrected.
int initial_count(double x, double lifetime, bool strict)
{
    auto inside = [&](int j) {
        double c = initial_share(j) * lifetime;
        return strict ? c < x : c <= x;
    };
    // Inverts (1 + 2j/32768) * 0.2 * lifetime = x: x = 0.3 and lifetime 1 give about 8192. The
    // loops below then settle rounding by testing the actual products.
    double estimate = (x / lifetime / 0.2 - 1.0) * (GRID_VALUES / 2.0);
    // Clamping precedes the conversion because a tiny or zero lifetime makes the estimate huge or
    // infinite, which an int cannot hold.
    int j = static_cast<int>(std::clamp(std::floor(estimate), 0.0, static_cast<double>(GRID_VALUES)));
    while (j < GRID_VALUES && inside(j + 1))
        ++j;
    while (j > 0 && !inside(j))
        --j;
    return j;
}

} // namespace

GridMeasure brood_child_measure(const LifetimeLaw& law, double step)
{
    // Offsets lie in (0.15, 0.45].
    GridMeasure H{step, std::vector<double>(grid_points(0.45, step), 0.0)};
    for (int j = 1; j <= GRID_VALUES; ++j) {
        double offset = child_offset(j);
        std::size_t c = cell_of(offset, step);
        if (c >= H.increments.size())
            H.increments.resize(c + 1, 0.0);
        // A childbirth happens only if the parent outlives the offset, so each offset carries its
        // survival probability and the total mass may stay below 1.
        H.increments[c] += lifetime_survival(law, offset) / GRID_VALUES;
    }
    return H;
}

GridMeasure brood_initial_measure(const LifetimeLaw& law, double step)
{
    // Childbirths lie in [0.15, 0.6].
    GridMeasure H{step, std::vector<double>(grid_points(0.6, step) + 1, 0.0)};
    const double weight = 1.0 / (static_cast<double>(GRID_VALUES) * GRID_VALUES);
    for (float lifetime_single : law.lifetimes) {
        double lifetime = static_cast<double>(lifetime_single);
        // Childbirths strictly before 0.15 are left out. For a lifetime of 0.5 that is about a
        // quarter of the variates, and a lifetime below 0.25 contributes nothing.
        int dropped = initial_count(0.15, lifetime, true);
        if (dropped == GRID_VALUES)
            continue;
        double earliest = std::max(0.15, initial_share(dropped + 1) * lifetime);
        std::size_t first = cell_of(earliest, step);
        std::size_t last = cell_of(initial_share(GRID_VALUES) * lifetime, step);
        if (last >= H.increments.size())
            H.increments.resize(last + 1, 0.0);
        // Starting from the dropped count keeps those early childbirths out of the first cell's
        // difference.
        int before = dropped;
        for (std::size_t c = first; c <= last; ++c) {
            int at = std::max(initial_count(static_cast<double>(c) * step, lifetime, false), dropped);
            H.increments[c] += (at - before) * weight;
            before = at;
        }
    }
    return H;
}

BroodMeasures brood_measures(float a, double step)
{
    LifetimeLaw law = realised_lifetime_law(a);
    // H_0 counts the 32768 values of V for each of the 32768 lifetimes, over its cells.
    if (!complete(law) || !grid_solvable(0.0, step, 0.6, 1.0) ||
        !within(0.6 / step * static_cast<double>(GRID_VALUES), MOST_WORK))
        return {step, std::move(law), {step, {}}, {step, {}}};
    GridMeasure child = brood_child_measure(law, step);
    GridMeasure initial = brood_initial_measure(law, step);
    // The law is moved only after both measures have been built from it.
    return {step, std::move(law), std::move(child), std::move(initial)};
}

// The measures must come from the same a as the process: survival is read from measures.law and
// process.a is not consulted here.
GridFunction brood_mean(const BroodProcess& process, double horizon, const BroodMeasures& measures)
{
    const double step = measures.step;
    if (measures.child.increments.empty() || measures.initial.increments.empty() || process.initial_size < 0 ||
        !grid_solvable(horizon, step, 0.6, 2.0))
        return {step, {}};
    const double m = branching_law_mean(grid_branching_law(process.law));
    const std::size_t points = grid_points(horizon, step);
    std::vector<double> survival = survival_on_grid(measures.law, points, step);
    // The initial individuals have their own childbirth measure, so the renewal equation is solved
    // for a line started by a newborn and then convolved once with the initial measure.
    GridFunction child = solve_renewal(survival, measures.child, m);
    GridFunction mean{step, std::vector<double>(points)};
    for (std::size_t i = 0; i < points; ++i)
        mean.values[i] = process.initial_size * (survival[i] + m * convolve(measures.initial, child.values, i));
    return mean;
}

// Builds the measures afresh on each call; for several laws or horizons with the same a and step,
// build them once and use the other overload.
GridFunction brood_mean(const BroodProcess& process, double horizon, double step)
{
    return brood_mean(process, horizon, brood_measures(process.a, step));
}

// Marches two probabilities together for a line started by one individual: being extinct by t, and
// having exactly one member at t. The initial size is not used, so the results are not scaled to
// it.
AgeDependentExtinction age_dependent_extinction(const AgeDependentProcess& process, double horizon, double step)
{
    LifetimeLaw law = realised_lifetime_law(process.a);
    if (!complete(law) || !grid_solvable(horizon, step, 1.0, 2.0))
        return {{step, {}}, {step, {}}};
    const BranchingLaw f = grid_branching_law(process.law);
    auto generating = [&](double s) { return branching_generating_function(f, s); };
    // The derivative of the generating function in nested form: p1 + 2 p2 s + 3 p3 s^2 + 4 p4 s^3.
    auto slope = [&](double s) { return f.p[1] + s * (2.0 * f.p[2] + s * (3.0 * f.p[3] + s * 4.0 * f.p[4])); };
    const std::size_t points = grid_points(horizon, step);
    const GridMeasure G = lifetime_measure(law, step);
    const std::size_t J = G.increments.size() - 1;
    const double first = J >= 1 ? G.increments[1] : 0.0;
    std::vector<double> survival = survival_on_grid(law, points, step);
    AgeDependentExtinction solved{{step, std::vector<double>(points, 0.0)}, {step, std::vector<double>(points, 0.0)}};
    std::vector<double>& q = solved.extinct.values;
    std::vector<double>& one = solved.single.values;
    std::vector<double> fq(points), carried(points);
    one[0] = survival[0];
    fq[0] = generating(0.0);
    carried[0] = slope(0.0) * one[0];
    for (std::size_t i = 1; i < points; ++i) {
        // Every cell but the one next to t_i, whose trapezoid holds the value at t_i itself.
        double rest_q = first * fq[i - 1], rest_one = first * carried[i - 1];
        for (std::size_t j = 2; j <= std::min(i, J); ++j) {
            rest_q += G.increments[j] * (fq[i - j] + fq[i - j + 1]);
            rest_one += G.increments[j] * (carried[i - j] + carried[i - j + 1]);
        }
        // q(t_i) = (rest + dG_1 f(q(t_i))) / 2: a contraction of factor dG_1 f'(1) / 2 at most.
        double x = q[i - 1];
        // The previous point is a close starting guess. The tolerance is finer than the spacing of
        // doubles near 1, so there the loop runs until x stops changing, and the cap ends it if
        // the last digit keeps alternating.
        for (int k = 0; k < 100; ++k) {
            double next = 0.5 * (rest_q + first * generating(x));
            bool settled = std::fabs(next - x) <= 1e-17;
            x = next;
            if (settled)
                break;
        }
        q[i] = x;
        fq[i] = generating(x);
        double d = slope(x);
        // This equation is linear in one[i], so it is solved directly as in solve_renewal, with
        // the slope at q(t_i) in place of m. It needs the settled q(t_i), hence the order.
        one[i] = (survival[i] + 0.5 * rest_one) / (1.0 - 0.5 * first * d);
        carried[i] = d * one[i];
    }
    return solved;
}

} // namespace theory
