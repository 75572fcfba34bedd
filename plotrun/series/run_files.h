#pragma once
// The result files of a run, read and checked before anything is drawn: every line a
// line of numbers of the file's shape, the file complete, and the counts in agreement
// with the report.

#include <span>
#include <string>
#include <vector>

#include "run_report.h"

namespace plot {

// A result file to draw: its name, shape and column kinds, as its program describes it.
struct ResultFile {
    std::string name; // the fixed name in the folder, "samplex.dat"
    FileShape shape;
    std::vector<bool> integer; // per column: written as integers
};

// Whether a file of that shape is drawn (the report and the record are not).
bool drawn(FileShape shape);

// The numbers of one result file: the first column and, for two-column files, the second.
struct DataTable {
    const ResultFile* file = nullptr;
    std::vector<double> first;
    std::vector<double> second; // empty for a file of one value per line
};

// Reads the text of `file` into `table`, checking it line by line: each line ends with
// a line end, holds as many numbers as the shape has columns (integers where the
// program writes sizes), and the file as a whole has the shape's form (a path starts at
// time 0 and has a pair of lines per jump, a grid average all its grid times).
Problem read_table(const std::string& text, const ResultFile& file, DataTable& table);

// The checks across a run's files and its report: the number of samples each file
// holds against the report's S (and markovlimit's count of survivors), the ages
// against the remaining lifetimes.
Problem check_counts(const Run& run, std::span<const DataTable> tables);

} // namespace plot
