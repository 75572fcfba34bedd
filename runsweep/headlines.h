#pragma once
// The headline values of a sweep: for each program of the suite, the few numbers that
// runs.tsv gives for a run beside its answers, computed from the run's files. Their
// column names stand here once, for runsweep, which writes them, and for plotrun, which
// reads and draws them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The headline columns of `program`'s runs in runs.tsv, in order; none for a name that
// is not a program of the suite.
std::span<const char* const> headline_columns(std::string_view program);

// The same columns as strings, as the pictures of a sweep take them.
std::vector<std::string> headline_names(std::string_view program);

// The headline values of a finished run in `folder`, one per column; a value that the
// run does not define (a mean over no samples) is left empty. `samples` is the run's
// number of samples where it has one. A result file that a complete run cannot have
// left (missing, not a regular file, a line that is not a finite number where the
// headline reads one) is damage: `damage` names the first ("FOLDER/FILE why") and every
// value is left empty.
std::vector<std::string> headline_values(std::string_view program, const std::string& folder, std::int64_t samples,
                                         std::string& damage);

// The shortest text that reads back as `value`, as runs.tsv writes its numbers.
std::string shortest(double value);
