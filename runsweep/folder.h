#pragma once
// A sweep and its folder: the program, its answers and the plan's runs, read before
// anything runs; what OUTDIR keeps of the sweep; which runs are still to do; runs.tsv.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "sweep.h"

// Everything a sweep knows before it starts.
struct Sweep {
    std::string program;                // its name
    std::filesystem::path program_path; // the program beside runsweep
    std::string version;                // its --version line
    std::string plan_bytes;
    std::vector<AnswerItem> answers;
    suite::HeadlineKind headline;       // what its runs' headline values are read from
    std::vector<std::string> headlines; // their columns in runs.tsv
    Plan plan;
    std::filesystem::path outdir; // absolute
};

// A new sweep (or the same one again) of `program` over the plan in file `plan_name`
// into `outdir`. A used OUTDIR is checked before the plan, so that a plan for another
// program is named as such. Refusals end the program.
Sweep read_new_sweep(const char* argv0, const std::string& program, const std::string& plan_name,
                     const std::filesystem::path& outdir);

// The sweep that OUTDIR keeps, as --collect, --task and --run find it.
Sweep read_kept_sweep(const char* argv0, const std::filesystem::path& outdir);

// OUTDIR keeps what the sweep is: the program's name, its version and the plan.
void prepare_outdir(const Sweep& sweep);

// The folder name of the run at `index` (from 0).
std::string run_folder(const Sweep& sweep, std::size_t index);

// The runs still to do, by index into the plan's runs: not complete, and not failed
// unless `retry_failed`. Only the indices from `first` to before `end` are looked at
// (a task's share); by default every run.
std::vector<std::size_t> runs_to_do(const Sweep& sweep, bool retry_failed, std::size_t first = 0,
                                    std::size_t end = static_cast<std::size_t>(-1));

// Writes runs.tsv from the run folders. Returns the runs whose version differs from
// `version`; ends the program when a run is neither complete nor failed. A complete
// run with a damaged result file has the status 1 and no headline values, and the
// damage ("FOLDER/FILE why") is added to `damaged`.
std::vector<std::string> write_runs_table(const Sweep& sweep, const std::string& version,
                                          std::vector<std::string>& damaged);

// A run's answers as one line, as answers.txt holds them.
std::string answers_line(const std::vector<std::string>& items);

// Reads a small file of the sweep (a regular file within the small-file limit); false
// when it cannot.
bool read_bytes(const std::filesystem::path& path, std::string& bytes);

// Writes a file whole under a temporary name beside it and gives it its name, so that
// the name never holds a part of it.
void write_whole(const std::filesystem::path& path, const std::string& bytes);

// At most ten names of a list, for a message: " 0003 0004 ...".
std::string some_names(const std::vector<std::string>& names);
