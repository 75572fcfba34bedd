#pragma once
// Runs of the real programs for the validation tests, their files read as numbers, and
// the one line every check prints: its name, the expected and observed values, the
// standard error and the z-score (or the test's statistic and p-value).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_program.h"
#include "theory/statistics.h"

using theory::Check;

// Runs `program` through a whole dialogue on `answers` and requires a clean success:
// exit 0 and nothing on standard error.
RunResult run_dialogue(const std::string& program, const std::string& answers);

// The numbers of a file, line by line: each line split at blanks and tabs. An empty
// line gives an empty row.
std::vector<std::vector<double>> read_rows(const std::filesystem::path& file);

// One column of a file (0 is the first), a row without it skipped.
std::vector<double> read_column(const std::filesystem::path& file, std::size_t column);

// The number of lines of a file.
long count_lines(const std::filesystem::path& file);

// The i-th seed (1, 2, 3, ...) of a run over many seeds: spread_seed(i).
std::int32_t validation_seed(int i);

// Prints the check's line, "name: expected E observed O s.e. S z Z p P" (or the
// statistic in place of z), and fails the test when the check does not pass.
void report_check(const std::string& name, const Check& check);

// The times one-value-per-line files record for S samples (extinctions, epidemics),
// printed with three decimals, against G, the probability that a sample records a time
// below t (G need not reach 1: the rest record nothing), and `recorded`, G's limit:
// - for each t of `times` (on the printed grid), the share of the S samples whose
//   printed time is at most t against G(t + 0.0005), the probability of a time that
//   prints at or below t (z-score);
// - the count of recorded times against S * recorded (z-score);
// - the recorded times against G / recorded, Kolmogorov-Smirnov on the printed grid.
void check_recorded_times(const std::string& name, const std::vector<double>& recorded_times, long S,
                          const std::function<double(double)>& G, double recorded, const std::vector<double>& times);

// The value held at T by each of `seeds` runs of a path program (seeds validation_seed(1),
// validation_seed(2), ...), from its "samplex.dat": `answers` is the dialogue up to the
// seed. A path alive at T ends with its first jump at or after T, whose first line holds
// the value before it, the value at T; a path whose last line lies before T died out
// then and holds its last value, 0. The times are compared as printed: an extinction
// printed at T itself, less than half a thousandth before it, is taken for one at T.
std::vector<double> path_values_at(const std::string& program, const std::string& answers, double T, int seeds);

// The chi-square check of integer samples against a law P(k), k = 0..largest, with the
// mass above `largest` as one last cell: the samples above it are counted there.
Check law_check(const std::vector<double>& samples, const std::vector<double>& law, double mass_above);
