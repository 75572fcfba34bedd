// outbreakfate against the exact solution of its jump chain: the probabilities of
// ending in extinction and in an epidemic (the counts of lines of its two files, and the
// report's two lines, which must be those counts over S), and the mean ending time of
// each, with the standard error from the chain's variance of that ending time. The
// chain is solved with the programs' uniform grid: a death when U < q, and the grid's
// moments of -ln U for the waiting times (outbreak_fate). The times are printed with
// three decimals; rounding to the nearest thousandth leaves the mean unbiased to well
// below its standard error.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "theory/epidemic.h"
#include "validation_support.h"

// The formulas of the theory, by their own names.
using namespace theory;

namespace {

struct OutbreakSet {
    const char* name;
    double b;
    double d;
    int n0;
    int N;
    int S;
};

std::string report_line(double share, const char* label)
{
    char text[96];
    std::snprintf(text, sizeof text, " %s probability = %3.3f\n\n", label, share);
    return text;
}

void check_outbreak(const OutbreakSet& set)
{
    char answers[256];
    std::snprintf(answers, sizeof answers, "%.17g %.17g %d %d %d %d\n", set.b, set.d, set.n0, set.N, set.S,
                  validation_seed(1));
    RunResult run = run_dialogue("outbreakfate", answers);
    std::vector<double> extinctions = read_column(run.folder / "extinctx.dat", 0);
    std::vector<double> epidemics = read_column(run.folder / "epidemicx.dat", 0);
    ASSERT_EQ(static_cast<long>(extinctions.size() + epidemics.size()), set.S);
    // The report ends with the two shares of the files' counts.
    std::string report = read_file(run.folder / "datax.dat");
    std::string tail = report_line(static_cast<double>(extinctions.size()) / set.S, "Extinction") +
                       report_line(static_cast<double>(epidemics.size()) / set.S, "Epidemic");
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << "the report's probabilities are the counts over S";

    Validation v(set.name);
    v.parameter("b", set.b);
    v.parameter("d", set.d);
    v.parameter("N", set.N, true);
    declare_initial_size(v, set.n0);
    auto fate = std::make_shared<Memo<OutbreakFate>>([=](const Values& x) {
        return outbreak_fate(x.at("b"), x.at("d"), static_cast<int>(x.at("N0")), static_cast<int>(x.at("N")), true);
    });
    long extinct = static_cast<long>(extinctions.size());
    long epidemic = static_cast<long>(epidemics.size());
    v.check("extinction probability", {"b", "d", "N", "N0"},
            [=](const Values& x) { return share_band_check(extinct, set.S, (*fate)(x).extinction_probability); });
    v.check("epidemic probability", {"b", "d", "N", "N0"},
            [=](const Values& x) { return share_band_check(epidemic, set.S, (*fate)(x).epidemic_probability); });
    v.check("mean extinction time", {"b", "d", "N", "N0"}, [=](const Values& x) {
        const OutbreakFate& f = (*fate)(x);
        return mean_check(extinctions, f.extinction_mean_time, std::sqrt(f.extinction_time_variance));
    });
    v.check("mean epidemic time", {"b", "d", "N", "N0"}, [=](const Values& x) {
        const OutbreakFate& f = (*fate)(x);
        return mean_check(epidemics, f.epidemic_mean_time, std::sqrt(f.epidemic_time_variance));
    });
    v.run();
}

TEST(OutbreakfateValidation, EpidemicsLikely)
{
    check_outbreak({"outbreakfate b 3 d 1 n0 2 N 30", 3.0, 1.0, 2, 30, 4000000});
}

TEST(OutbreakfateValidation, EvenOdds)
{
    check_outbreak({"outbreakfate b 2 d 1 n0 1 N 10", 2.0, 1.0, 1, 10, 4000000});
}

TEST(OutbreakfateValidation, ExtinctionLikely)
{
    check_outbreak({"outbreakfate b 1 d 1.2 n0 3 N 20", 1.0, 1.2, 3, 20, 4000000});
}

} // namespace
