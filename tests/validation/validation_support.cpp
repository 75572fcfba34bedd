#include "validation_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "random.h"

// The formulas of the theory, by their own names.
using namespace theory;

RunResult run_dialogue(const std::string& program, const std::string& answers)
{
    RunResult run = run_program(program, answers);
    EXPECT_EQ(run.status, 0) << program << " " << answers << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << program << " " << answers;
    return run;
}

std::vector<std::vector<double>> read_rows(const std::filesystem::path& file)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double x; fields >> x;)
            row.push_back(x);
        rows.push_back(row);
    }
    return rows;
}

std::vector<double> read_column(const std::filesystem::path& file, std::size_t column)
{
    std::vector<double> values;
    for (const auto& row : read_rows(file))
        if (row.size() > column)
            values.push_back(row[column]);
    return values;
}

long count_lines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    long lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

std::int32_t validation_seed(int i)
{
    return spread_seed(i);
}

void report_check(const std::string& name, const Check& check)
{
    char line[512];
    const char* label = check.kind == CheckKind::Z_SCORE ? "z" : check.kind == CheckKind::CHI_SQUARE ? "chi2" : "D";
    std::snprintf(line, sizeof line, "%s: expected %.6g observed %.6g s.e. %.3g %s %.4g p %.3g%s", name.c_str(),
                  check.expected, check.observed, check.standard_error, label, check.statistic, check.p_value,
                  check_passes(check) ? "" : "  FAILS");
    std::printf("[check] %s\n", line);
    std::fflush(stdout);
    EXPECT_TRUE(check_passes(check)) << line;
}

void check_recorded_times(const std::string& name, const std::vector<double>& recorded_times, long S,
                          const std::function<double(double)>& G, double recorded, const std::vector<double>& times)
{
    for (double t : times) {
        long count = 0;
        for (double x : recorded_times)
            if (x <= t + 1e-9)
                ++count;
        char label[64];
        std::snprintf(label, sizeof label, " share recorded by %.3f", t);
        report_check(name + label, share_check(count, S, G(t + 0.0005)));
    }
    report_check(name + " share recorded", share_check(static_cast<long>(recorded_times.size()), S, recorded));
    report_check(name + " recorded times (KS)",
                 kolmogorov_check(recorded_times, [&](double t) { return G(t) / recorded; }));
}

std::vector<double> path_values_at(const std::string& program, const std::string& answers, double T, int seeds)
{
    std::vector<double> values;
    for (int i = 1; i <= seeds; ++i) {
        RunResult run = run_dialogue(program, answers + " " + std::to_string(validation_seed(i)) + "\n");
        std::vector<std::vector<double>> rows = read_rows(run.folder / "samplex.dat");
        std::filesystem::remove_all(run.folder.parent_path());
        if (rows.empty() || rows.back().size() < 2) {
            ADD_FAILURE() << program << " seed " << validation_seed(i) << " left no path";
            continue;
        }
        if (rows.size() >= 3 && rows.back()[0] >= T)
            values.push_back(rows[rows.size() - 2][1]);
        else
            values.push_back(rows.back()[1]);
    }
    return values;
}

Check law_check(const std::vector<double>& samples, const std::vector<double>& law, double mass_above)
{
    std::size_t cells = law.size() + 1;
    std::vector<double> observed(cells, 0.0);
    std::vector<double> expected(cells, 0.0);
    double n = static_cast<double>(samples.size());
    for (double x : samples) {
        std::size_t k = x < 0.0 ? 0 : static_cast<std::size_t>(x);
        observed[std::min(k, cells - 1)] += 1.0;
    }
    for (std::size_t k = 0; k < law.size(); ++k)
        expected[k] = n * law[k];
    expected[cells - 1] = n * mass_above;
    return chi_square_check(observed, expected);
}
