#pragma once
// A program as it describes itself (PROGRAM --describe, or its entry in catalogue.json):
// its answers in the order asked, each with its stable key, and the files it writes. The
// tools know the programs from this alone: the pictures add how each kind of file is
// drawn, the sweeps how each answer is planned.

#include <string>
#include <vector>

#include "problem.h"

// The suite's programs as the tools read their descriptions; apart from the programs'
// own table types (the kit's), which share some of these names.
namespace suite {

enum class AnswerKind { real, single, integer, law };

struct AnswerDescription {
    std::string key;                // "birth_rate", "law", "T", ...
    std::string name;               // "Birth rate", as messages name it
    std::string label;              // how the run report labels it: its name, or the
                                    // description's "report_label" where that differs
    AnswerKind kind = AnswerKind::real;
    std::string kind_text;          // the kind in words, as --help writes it: "a real number"
    char letter = '\0';             // a law's letter, 'p' or 'q'
    std::vector<std::string> items; // a law's probabilities as asked: "p(0)", "p(2)", "p(3)"
};

// The shape of a file, which decides how it is checked and drawn.
enum class FileShape {
    report,         // "datax.dat", the run report
    record,         // "run.json", the run record
    staircase_path, // "samplex.dat": time 0 and the size, then two lines per jump
    scaled_path,    // markovscaled's "samplex.dat": the staircase of normalised sizes
    event_path,     // "samplex.dat" of the age-dependent programs: one line per event
    grid_average,   // "averagex.dat": time 0 and then 10000 grid times
    alive_average,  // "caveragex.dat": the same, ending before no sample is alive
    ending_times,   // "extinctx.dat", "epidemicx.dat": one time per line
    sizes,          // "distx.dat": one size per line
    lifetimes,      // "agex.dat", "liferemainx.dat": one real per line
};

struct FileDescription {
    std::string name;                 // "samplex.dat"
    std::string holds;                // what it holds, in words
    std::vector<std::string> columns; // its columns' names
    std::vector<bool> integer;        // per column: written as integers (sizes), else reals
    bool staircase = false;           // a path with two lines per jump
    FileShape shape = FileShape::report;
};

// What the headline values of a program's sweeps are read from: the last line of its
// path, its extinctions, its two endings, its survivors at T, its grid average at T, or
// both of twolawmean's averages.
enum class HeadlineKind { path, final_size, dieout, fate, limit, grid, twolaw };

// One headline column of a sweep's runs.tsv: its name, what it holds in words, and
// whether its values are counts (integers) or reals.
struct HeadlineColumn {
    std::string name;
    std::string holds;
    bool integer = false;
};

struct ProgramDescription {
    std::string name;
    std::string version;
    std::string summary;        // what it simulates, in one line
    std::string family;         // "birthdeath", "markov" or "lifespan"
    std::string family_heading; // the family's heading as the page shows it
    std::string title;          // the report's title line, as datax.dat opens with it
    HeadlineKind headline = HeadlineKind::path;
    std::vector<std::string> headlines;     // the headline columns of its runs.tsv, in order
    std::vector<HeadlineColumn> headline_columns; // the same columns, with their words and kinds
    std::vector<AnswerDescription> answers; // the seed last
    std::vector<FileDescription> files;     // in the order written, "datax.dat" first

    const AnswerDescription* answer(const std::string& key) const;
    const FileDescription* file(const std::string& name) const;
};

// The column of runs.tsv that holds an answer, or item `item` (from 0) of a law: the
// answer's key ("N0", "seed"), and for a law's item the key and the entry's digit ("law0",
// "q2" for q(2)).
std::string runs_column(const AnswerDescription& answer, int item = -1);

// The name runsweep gave that column before it named it by key, so that older sweeps
// still read: the answer's name in lower case, words joined by "_" ("birth_rate",
// "random_number_seed"), and for a law's item its letter and digit ("p0", "q2").
std::string former_runs_column(const AnswerDescription& answer, int item = -1);

// Reads one description; `source` names it in messages ("gainlosspath --describe").
Problem read_description(const std::string& json, const std::string& source, ProgramDescription& program);

// Every program's description, as catalogue.json holds them: a JSON array, in the
// suite's order.
struct Catalogue {
    std::vector<ProgramDescription> programs;

    const ProgramDescription* find(const std::string& name) const;
};

// Reads a catalogue whole; a description in it that cannot be read refuses it all.
// `source` names it in messages.
Problem read_catalogue(const std::string& json, const std::string& source, Catalogue& catalogue);

} // namespace suite
