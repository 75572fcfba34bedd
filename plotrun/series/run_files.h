#pragma once
// The result files of a run, read and checked before anything is drawn: every line a
// line of numbers of the file's shape, the file complete, and the counts in agreement
// with the report.

#include <span>
#include <string>
#include <vector>

#include "run_report.h"

namespace plot {

// The shape of a result file, which decides how it is checked and drawn.
enum class FileShape {
    staircase_path, // "samplex.dat": time 0 and the size, then two lines per jump
    scaled_path,    // markovscaled's "samplex.dat": the staircase of normalised sizes
    event_path,     // "samplex.dat" of the age-dependent programs: one line per event
    grid_average,   // "averagex.dat": time 0 and then 10000 grid times
    alive_average,  // "caveragex.dat": the same, ending before no sample is alive
    ending_times,   // "extinctx.dat", "epidemicx.dat": one time per line
    sizes,          // "distx.dat": one size per line
    lifetimes,      // "agex.dat", "liferemainx.dat": one real per line
};

struct ResultFile {
    std::string name; // the fixed name in the folder, "samplex.dat"
    FileShape shape;
};

// The shape of a file `program` writes, from its name and whether it is a staircase;
// false for a file that plotrun has no drawing for (the report, the run record).
bool shape_of(const ProgramDescription& program, const FileDescription& file, FileShape& shape);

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
