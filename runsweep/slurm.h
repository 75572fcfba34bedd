#pragma once
// A sweep as a Slurm job array: which array tasks still have runs to do, the job script
// that has each task run its share, and the one sbatch line that submits it. Task I
// holds runs (I-1)*K+1 to I*K, K runs per task: the scheduler then starts a task per K
// runs, not one per run, which matters when runs are short.

#include <cstdint>
#include <string>
#include <vector>

// The tasks (from 1) that hold a run of `todo` (indices from 0 into the plan's runs).
std::vector<std::int64_t> tasks_to_do(const std::vector<std::size_t>& todo, std::int64_t per_task);

// The first and one past the last index (from 0) of task `task`'s runs in a sweep of
// `total` runs; an empty span for a task beyond the sweep.
struct TaskRuns {
    std::int64_t first;
    std::int64_t end;
};
TaskRuns task_runs(std::int64_t task, std::int64_t per_task, std::int64_t total);

// Tasks as Slurm's --array writes them: "1-3,7,9-12".
std::string array_ranges(const std::vector<std::int64_t>& tasks);

// The user's sbatch options as "#SBATCH" lines, unchanged: an option starts a line and
// a word after it that is not an option joins it ("-A proj"). Refused (with why): a
// word before any option, a line end inside a word, and --array, which runsweep sets.
struct SbatchLines {
    std::vector<std::string> lines;
    std::string refusal;
};
SbatchLines sbatch_lines(const std::vector<std::string>& options);

// What each task of the job script runs: K runs, `jobs` at a time (0: one at a time).
struct TaskShare {
    std::int64_t per_task;
    long jobs;
    bool retry_failed;
};

// The job script: its #SBATCH lines, then `runsweep --task` on the array index.
std::string job_script(const std::string& program, const std::string& runsweep, const std::string& outdir,
                       const TaskShare& share, const std::vector<std::string>& lines);

// The sbatch line that submits `script` for `tasks`, at most `max_running` at once (0:
// no limit), each task's output in `output` (Slurm's %a is the array index).
std::string sbatch_command(const std::string& script, const std::string& output, const std::string& array,
                           std::int64_t max_running);
