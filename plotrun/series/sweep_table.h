#pragma once
// A sweep's folder as the pictures see it: the program named in program.txt, and
// runs.tsv read and checked line by line (its header names the run number, one column
// per item of the program's answers, the status and the headline columns runsweep
// names; every answer a number, every headline value a number or empty). Columns are
// read by their names. What is drawn is labelled in plotrun's words.

#include <string>
#include <vector>

#include "description.h"
#include "problem.h"
#include "theory/branching.h"

namespace plot {

// The programs as their descriptions give them.
using namespace suite;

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
    std::string column; // its name in the header, and the pictures' base name
    std::string what;   // what it is, for the axis and the title
    Theory theory;
};

// One column of runs.tsv that holds an answer: a single answer by its key, or one item
// of a law (item >= 0, the index into the law's items).
struct SweepAnswer {
    std::string key;
    int item = -1;
    std::string label;  // "p(0)" for a law's item, else the key
    std::string column; // its name in runs.tsv: "N0", "law0"
    std::string former; // its name in a runs.tsv written before the columns took the keys
};

// One run of the sweep, a line of runs.tsv.
struct SweepRow {
    int line = 0;                   // its line in runs.tsv
    std::vector<double> answers;    // one per answer column, the seed last
    int status = 0;                 // the program's exit status
    std::vector<double> values;     // one per headline
    std::vector<bool> present;      // whether the value is there (a failed run has none)
};

struct SweepTable {
    const ProgramDescription* program = nullptr;
    std::vector<SweepAnswer> answers;
    std::vector<Headline> headlines;
    std::vector<SweepRow> rows;

    // A single answer of a run by key, 0 when the program has none.
    double answer(const SweepRow& row, const std::string& key) const;
    bool has(const std::string& key) const;
    // A law of a run: its items where asked, p(1) 0 where not, p(4) what remains.
    theory::BranchingLaw law(const SweepRow& row, const std::string& key = "law") const;
};

// The program's name from the text of program.txt: one line holding a name of the
// suite, or "" when it holds none.
std::string sweep_program(const std::string& text);

// Sets `table` up for `program`, whose runs have the headline columns its description
// names.
void start_sweep(const ProgramDescription& program, SweepTable& table);

// Reads runs.tsv for the program `table` was started for; every problem is named by its
// line. The header holds each column once, in any order; an answer's column has its key
// for a name, or the name runsweep gave it before.
Problem read_runs_table(const std::string& text, SweepTable& table);

// What the pictures are drawn against: the one answer column other than the seed that
// varies over the runs, and a second one, one curve per value, when two vary. The runs
// that share every answer but the seed are the seeds of one point.
struct SweepLayout {
    int x = -1;      // the answer column along the x axis
    int curves = -1; // the answer column with one curve per value, or -1
    bool seeds_vary = false;
};

// Refuses a sweep in which no answer but the seed varies (there is no curve to draw),
// and one in which more than two vary.
Problem choose_layout(const SweepTable& table, SweepLayout& layout);

} // namespace plot
