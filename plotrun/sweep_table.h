#pragma once
// A sweep's folder as plotrun sees it: the program named in program.txt, and runs.tsv
// read and checked line by line (its header the columns that program's sweeps have,
// every answer a number, every headline value a number or empty). The column names
// are only compared with plotrun's own; what is drawn is labelled in plotrun's words.

#include <string>
#include <vector>

#include "run_report.h"

// How the theory gives a headline value from a run's answers.
enum class Theory {
    none,
    extinction_probability, // the share of the samples that died out
    extinction_count,       // S times that probability
    extinction_mean_time,   // the mean time of the samples that died out
    epidemic_probability,
    epidemic_count,
    epidemic_mean_time,
    survival_probability,   // the share of the samples alive at T
    survivor_count,
    survivor_mean_size,     // the mean size at T of the samples alive
    mean_size,              // the mean size at T
};

// One headline column of runs.tsv.
struct Headline {
    const char* column; // its name in the header, and the pictures' base name
    const char* what;   // what it is, for the axis and the title
    Theory theory;
};

// One run of the sweep, a line of runs.tsv.
struct SweepRow {
    int line = 0;                   // its line in runs.tsv
    std::vector<double> answers;    // in the program's order, the seed last
    int status = 0;                 // the program's exit status
    std::vector<double> values;     // one per headline
    std::vector<bool> present;      // whether the value is there (a failed run has none)
};

struct SweepTable {
    const ProgramKind* program = nullptr;
    std::vector<Headline> headlines;
    std::vector<SweepRow> rows;
};

// The program of a sweep from the text of program.txt: one line holding a name of the
// suite.
Problem read_sweep_program(const std::string& text, SweepTable& table);

// Reads runs.tsv for `table.program`; every problem is named by its line.
Problem read_runs_table(const std::string& text, SweepTable& table);

// What the pictures are drawn against: the one answer other than the seed that varies
// over the runs, and a second one, one curve per value, when two vary. The runs that
// share every answer but the seed are the seeds of one point.
struct SweepLayout {
    int x = -1;      // the answer along the x axis
    int curves = -1; // the answer with one curve per value, or -1
    bool seeds_vary = false;
};

// Refuses a sweep in which no answer but the seed varies (there is no curve to draw),
// and one in which more than two vary.
Problem choose_layout(const SweepTable& table, SweepLayout& layout);
