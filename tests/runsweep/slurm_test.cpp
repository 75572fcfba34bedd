// A sweep as a Slurm job array, without the scheduler: the tasks and their runs, the
// user's options in the job script, and what a submission asks for.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "slurm.h"
#include "sweep.h"
#include "sweep_support.h"

namespace fs = std::filesystem;

namespace {

TEST(SlurmTasks, TheTasksLeftAsAnArray)
{
    struct TasksCase {
        std::vector<std::size_t> todo; // run indices from 0
        std::int64_t per_task;
        const char* array;
    };
    // Run index r belongs to task r / per_task + 1, rounded down. With 4 a task, index 0 is in
    // task 1, 5 to 7 in task 2 and 13 in task 4, hence "1-2,4". One run left is enough to list its
    // task, and a task with several is listed once.
    const TasksCase cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, "1-3"},
        {{0, 5, 6, 7, 13}, 4, "1-2,4"},
        {{3}, 4, "1"},
        {{0, 2, 4, 6, 9}, 1, "1,3,5,7,10"},
        {{8, 9, 10, 11, 12, 13, 14, 15, 23}, 2, "5-8,12"},
        {{}, 3, ""},
    };
    for (const TasksCase& c : cases)
        EXPECT_EQ(array_ranges(tasks_to_do(c.todo, c.per_task)), c.array) << c.array;

    // Task I holds runs (I-1)K+1 to IK; the last task may hold fewer; none beyond.
    EXPECT_EQ(task_runs(1, 4, 10).first, 0);
    EXPECT_EQ(task_runs(1, 4, 10).end, 4);
    // The range is half open, in indices from 0: task 3 would hold 8 to 11, but with 10 runs it
    // ends before 10.
    EXPECT_EQ(task_runs(3, 4, 10).first, 8);
    EXPECT_EQ(task_runs(3, 4, 10).end, 10);
    // Task 4 would start at index 12, past the last run, and task numbers start at 1; in both
    // cases an end of 0 leaves nothing to do.
    EXPECT_EQ(task_runs(4, 4, 10).end, 0);
    EXPECT_EQ(task_runs(0, 4, 10).end, 0);
}

TEST(SlurmOptions, TheUsersOptionsAreLinesOfTheScriptUnchanged)
{
    // An option and the value given after it as a separate argument share one line, and "my sweep"
    // keeps its blank without quotes.
    SbatchLines lines = sbatch_lines({"--partition=short", "-A", "proj42", "--time=02:00:00", "--mem", "2G", "-J",
                                      "my sweep"});
    EXPECT_EQ(lines.refusal, "");
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"#SBATCH --partition=short", "#SBATCH -A proj42",
                                                     "#SBATCH --time=02:00:00", "#SBATCH --mem 2G",
                                                     "#SBATCH -J my sweep"}));
    // A line end in an option would start a new line of the script. The array option is caught in
    // each spelling here: long, shortened, with its value attached, and behind another short
    // option as in "-Ha5".
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"short"}, "not an option"},
        {{"--array=1-5"}, "runsweep sets --array"},
        {{"-a", "1-5"}, "runsweep sets --array"},
        {{"--comment=a\nb"}, "a line end"},
        {{"--comment=a\x1b[2Jb"}, "another control character"},
        // sbatch takes an unambiguous abbreviation of a long option as the option.
        {{"--arr=1-5"}, "runsweep sets --array"},
        {{"--ar", "1-5"}, "runsweep sets --array"},
        {{"--arra=1"}, "runsweep sets --array"},
        {{"-Ha5"}, "runsweep sets --array"},
        {{"-a5"}, "runsweep sets --array"},
    };
    for (const auto& [options, why] : refused)
        EXPECT_NE(sbatch_lines(options).refusal.find(why), std::string::npos) << options[0];
    // Options that only look like it are lines as they stand.
    EXPECT_EQ(sbatch_lines({"--account=a", "-J", "array", "-Ja"}).refusal, "");

    std::string script = job_script("outbreakfate", "/opt/pp/bin/runsweep", "/shared/it's", {4, 0, false}, lines.lines);
    // rfind from position 0 tests for a prefix. The options must come before the first command,
    // because sbatch stops reading #SBATCH lines there.
    EXPECT_EQ(script.rfind("#!/bin/sh\n#SBATCH --job-name=runsweep-outbreakfate\n#SBATCH --partition=short\n", 0), 0u)
        << script;
    // The task number is in double quotes, since the shell must fill it in when the task runs; the
    // folder is in single quotes, so nothing in it is expanded. A jobs value of 0 adds no --jobs.
    EXPECT_NE(script.find("\nexec '/opt/pp/bin/runsweep' --task \"$SLURM_ARRAY_TASK_ID\" --runs-per-task 4 "
                          "'/shared/it'\\''s'\n"),
              std::string::npos)
        << script;
    std::string shared = job_script("markovmean", "/b/runsweep", "/s", {100, 8, true}, {});
    EXPECT_NE(shared.find("--task \"$SLURM_ARRAY_TASK_ID\" --runs-per-task 100 --jobs 8 --retry-failed '/s'\n"),
              std::string::npos)
        << shared;
    EXPECT_EQ(sbatch_command("/s/sweep.sbatch", "/s/task-%A_%a.out", "1-3,7", 2),
              "sbatch --array=1-3,7%2 --output='/s/task-%A_%a.out' '/s/sweep.sbatch'");
    // A running limit of 0 means none, and the "%" part is left out.
    EXPECT_EQ(sbatch_command("/s/x", "/s/o", "4", 0), "sbatch --array=4 --output='/s/o' '/s/x'");
}

// 24 short runs.
const char PLAN[] = "{1,2.5} 1 1 20 {10,30} {spread 6}\n";

TEST(SlurmSubmission, OnlyTheTasksWithRunsLeftAreSubmitted)
{
    fs::path folder = folder_with_plan(PLAN);
    fs::path out = folder / "out";
    // 24 runs at 4 a task make 6 tasks, at most 3 of them running at once. What follows "--" goes
    // to sbatch.
    std::string slurm = "--slurm outbreakfate plan out --runs-per-task 4 --max-running 3 -- --time=5 -A proj";
    ToolRun first = runsweep(folder, slurm);
    ASSERT_EQ(first.status, 0) << first.errors;
    std::string script = (out / "slurm/sweep.sbatch").string();
    EXPECT_EQ(first.output, "sbatch --array=1-6%3 --output='" + (out / "slurm/task-%A_%a.out").string() + "' '" +
                                script + "'\n");
    EXPECT_NE(read_file(script).find("#SBATCH --time=5\n#SBATCH -A proj\n"), std::string::npos);

    // Task 2 does runs 5 to 8, and nothing else.
    ToolRun task = runsweep(folder, "--task 2 --runs-per-task 4 out");
    ASSERT_EQ(task.status, 0) << task.errors;
    // A task writes no runs.tsv; the table is left to --collect.
    EXPECT_EQ(names_in(out), "0005 0006 0007 0008 plan.txt program.txt slurm version.txt");
    // Run 21 is the first of task 6, which holds runs 21 to 24. Task 6 must stay in the next
    // array, as three of its runs are still to do.
    ASSERT_EQ(runsweep(folder, "--run 21 out").status, 0);
    ToolRun again = runsweep(folder, slurm);
    // "sbatch " is 7 characters long, so the search finds the blank after the --array option and
    // the paths are cut off.
    EXPECT_EQ(again.output.substr(0, again.output.find(' ', 7)), "sbatch --array=1,3-6%3");

    for (int t : {1, 3, 4, 5, 6})
        ASSERT_EQ(runsweep(folder, "--task " + std::to_string(t) + " --runs-per-task 4 out").status, 0);
    // With nothing left, standard output stays empty, so a shell given it submits no job; the
    // notice goes to standard error and the status is 0.
    ToolRun done = runsweep(folder, slurm);
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.output, "");
    EXPECT_NE(done.errors.find("no run of " + out.string() + " is left to do"), std::string::npos) << done.errors;
    EXPECT_EQ(runsweep(folder, "--collect out").status, 0);

    // Slurm reads "%" as a pattern in the output file's name.
    ToolRun percent = runsweep(folder, "--slurm outbreakfate plan 'at 100%'");
    EXPECT_EQ(percent.status, 2);
    EXPECT_NE(percent.errors.find("holds a \"%\""), std::string::npos) << percent.errors;
    EXPECT_FALSE(fs::exists(folder / "at 100%"));
    // The sweep is complete by now, yet the option is still refused with status 2 rather than
    // passed over because nothing is left to do.
    ToolRun array = runsweep(folder, "--slurm outbreakfate plan out -- --array=1-3");
    EXPECT_EQ(array.status, 2);
    EXPECT_NE(array.errors.find("runsweep sets --array itself"), std::string::npos) << array.errors;
}

} // namespace
