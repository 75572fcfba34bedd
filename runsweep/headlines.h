#pragma once
// The headline values of a sweep: the few numbers that runs.tsv gives for a run beside
// its answers, computed from the run's files. A program's description names their kind
// and their columns; how each kind is read from the files stands here once, for
// runsweep, which writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "description.h"

// The headline values of a finished run in `folder`, of a program whose headlines are of
// `kind`, one per column of that kind; a value that the run does not define (a mean
// over no samples) is left empty. `samples` is the run's number of samples where it has
// one. A result file that a complete run cannot have left (missing, not a regular file,
// a line that is not a finite number where the headline reads one) is damage: `damage`
// names the first ("FOLDER/FILE why") and every value is left empty.
std::vector<std::string> headline_values(suite::HeadlineKind kind, const std::string& folder, std::int64_t samples,
                                         std::string& damage);

// The shortest text that reads back as `value`, as runs.tsv writes its numbers.
std::string shortest(double value);
