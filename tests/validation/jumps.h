#pragma once
// The whole of a Markov jump path, read from its staircase file, against the rates of
// its model. At the i-th jump the program waits X_i / R_i, where R_i is the total rate
// of the state before the jump and X_i = -ln U on the uniform grid (mean E, variance V),
// and then draws the jump's kind, of probability pi_c(state) for the kind c, from a
// second variate. So the terms 1{jump i is of kind c} - pi_c R_i w_i / E (w_i the wait
// actually taken) have mean zero and the variance pi_c (1 - pi_c) + pi_c^2 V / E^2 given
// the past, whatever came before: their sum over every jump of many paths is a
// martingale, and the count of kind c against the integrated rate pi_c R w / E is a
// z-score with as many jumps as the paths hold. A rate wrong by 1% moves it by
// 0.01 sqrt(count) standard errors, 8 at 640000 jumps of the kind.
//
// The printed times are rounded; the integrated rate telescopes, so the rounding errors
// enter it once per jump with the change of the rate at the jump and cancel on average.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "theory/statistics.h"
#include <gtest/gtest.h>
#include "validation_support.h"

// What the checks need of the paths: the jumps by change of size, and for each change,
// the sums over the jumps of n w and n^2 w (n the size held during the wait w before the
// jump); and the same over all jumps.
struct JumpTotals {
    long jumps = 0;
    double size_time = 0.0;   // sum of n w
    double square_time = 0.0; // sum of n^2 w
    std::map<int, long> by_change;
    long paths = 0;
};

enum class Next { jumps, stops, either };

// The rule of a path followed while t < T, with times printed to `decimals` places.
inline Next clock_rule(double t, double T, double decimals = 3)
{
    double half = 0.5 * std::pow(10.0, -decimals);
    return t < T - half ? Next::jumps : t >= T + half ? Next::stops : Next::either;
}

// Adds a staircase path (first line time 0 and N0, then two lines per jump: the time
// with the size before and with the size after) and checks its shape exactly: the
// first line holds N0, both lines of a jump the same time, times never fall, and the
// path ends where its program stops it: `next(t, n)` says whether a path at the printed
// time t and size n makes a further jump (a time printed within half a thousandth of T
// may lie on either side of it).

template <class Rule>
void add_staircase(JumpTotals& totals, const Pairs& path, int N0, Rule next)
{
    const std::size_t lines = path.first.size();
    ASSERT_GE(lines, 1u);
    ASSERT_EQ(lines % 2, 1u) << "a jump has two lines";
    EXPECT_EQ(path.first[0], 0.0);
    EXPECT_EQ(path.second[0], N0);
    double t = 0.0;
    long n = N0;
    for (std::size_t i = 1; i + 1 < lines; i += 2) {
        ASSERT_NE(next(t, n), Next::stops) << "a jump after the path should have stopped, line " << i + 1;
        double at = path.first[i];
        ASSERT_EQ(path.first[i + 1], at) << "line " << i + 1;
        ASSERT_EQ(path.second[i], n) << "line " << i + 1;
        ASSERT_GE(at, t) << "line " << i + 1;
        double w = at - t;
        totals.jumps += 1;
        totals.size_time += n * w;
        totals.square_time += static_cast<double>(n) * n * w;
        long after = static_cast<long>(path.second[i + 1]);
        totals.by_change[static_cast<int>(after - n)] += 1;
        t = at;
        n = after;
    }
    EXPECT_NE(next(t, n), Next::jumps) << "the path stops at time " << t << " with size " << n << " though it would go on";
    totals.paths += 1;
}

// The count of jumps of a kind against pi times the integrated total rate (over E), the
// variance from all `jumps`: see above.
Check jump_kind_check(long observed, long jumps, double pi, double integrated_rate);
