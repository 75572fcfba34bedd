#pragma once
// A run folder as plotrun sees it: which program wrote it (from the title of its report
// "datax.dat"), the parameters of the run, and the result files that program writes.

#include <span>
#include <string>
#include <vector>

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
    const char* name; // the fixed name in the folder, "samplex.dat"
    FileShape shape;
};

// One program of the suite, as far as its files tell.
struct ProgramKind {
    const char* name;
    const char* title;                      // the report's title between "<<" and ">>"
    std::span<const char* const> answers;   // the report's label of each answer, in the order asked
    std::span<const ResultFile> files;      // what it writes after the report
};

// The fifteen programs.
std::span<const ProgramKind> program_kinds();

// One "label = value" of the report.
struct ReportValue {
    std::string label;
    double value;
    int line;
};

// What plotrun knows of a run.
struct RunReport {
    const ProgramKind* program = nullptr;
    std::vector<ReportValue> values; // every labelled number of the report
    bool exact = false;              // the answers come from "answers.txt", not the rounded report
};

// A reason to draw nothing: one line for standard error (without the line end) and the
// exit status.
struct Problem {
    int status = 0; // 0: none
    std::string message;
};

// Reads the report's text: the program from its title, and every "label = number" of
// its lines (a line may hold several, as the offspring law's "p(0)=0.250 p(1)=...").
// The report must give every answer of its program. `name` is how messages name it.
Problem read_report(const std::string& text, RunReport& run);

// Replaces the report's rounded answers by the exact ones of an "answers.txt" (the
// whitespace-separated answers as handed to the program), after checking that they are
// the answers of this run: as many as the program asks, numbers, and each within the
// report's rounding of the value the report shows.
Problem take_answers(const std::string& text, RunReport& run);

// The value of a label; the report gave every answer, so asking for an answer's label
// always finds it. Other labels (a summary line) give `missing` when absent.
double run_value(const RunReport& run, const std::string& label, double missing = 0.0);
bool has_value(const RunReport& run, const std::string& label);
