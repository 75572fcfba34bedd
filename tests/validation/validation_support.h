#pragma once
// Runs of the real programs for the validation tests, their files read as numbers, and
// the one line every check prints: its name, the expected and observed values, the
// standard error and the z-score (or the test's statistic and p-value).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "statistics.h"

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
