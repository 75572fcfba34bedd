/*
 * Carries a sweep over to Slurm in three steps: run indices become task numbers, the task numbers
 * become --array text, and that text goes into the sbatch line. The job script hands each task its
 * array index and the runs per task, the two numbers from which task_runs gets the span back, so
 * both directions must use the same per_task. The user's options are checked first and reach the
 * script as finished lines.
 */
#include "slurm.h"

#include "sweep.h"

std::vector<std::int64_t> tasks_to_do(const std::vector<std::size_t>& todo, std::int64_t per_task)
{
    std::vector<std::int64_t> tasks;
    for (std::size_t index : todo) {
        std::int64_t task = static_cast<std::int64_t>(index) / per_task + 1;
        if (tasks.empty() || tasks.back() != task)
            tasks.push_back(task);
    }
    return tasks;
}

TaskRuns task_runs(std::int64_t task, std::int64_t per_task, std::int64_t total)
{
    std::int64_t first = (task - 1) * per_task;
    // The last task may be short: with 25 runs, 10 per task, task 3 gets {20, 25} and task 4,
    // starting at 30, gets none.
    if (task < 1 || first >= total)
        return {0, 0};
    return {first, std::min(first + per_task, total)};
}

std::string array_ranges(const std::vector<std::int64_t>& tasks)
{
    std::string text;
    for (std::size_t k = 0; k < tasks.size();) {
        std::size_t last = k;
        // Stretches grow only while the next number is exactly one higher, so the tasks must come
        // in ascending order.
        while (last + 1 < tasks.size() && tasks[last + 1] == tasks[last] + 1)
            ++last;
        if (!text.empty())
            text += ',';
        text += std::to_string(tasks[k]);
        if (last > k) {
            text += '-';
            text += std::to_string(tasks[last]);
        }
        k = last + 1;
    }
    return text;
}

namespace {

// Whether an sbatch option word sets the job array: --array or any abbreviation sbatch
// takes for it (--ar, --arr, --arra, with or without "=..."), -a, or -a after short
// options that take no value (-Ha5 is -H -a 5).
bool sets_array(const std::string& word)
{
    if (word.rfind("--", 0) == 0) {
        // Without an "=", npos - 2 is still longer than any word, so the whole rest is the name.
        std::string name = word.substr(2, word.find('=') - 2);
        return name.size() >= 2 && std::string("array").rfind(name, 0) == 0;
    }
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (word[i] == 'a')
            return true;
        // Any other letter takes the rest of the word as its value, so the "a" in -pdata is not an
        // option.
        if (std::string("HhOQsVvW").find(word[i]) == std::string::npos)
            return false;
    }
    return false;
}

} // namespace

SbatchLines sbatch_lines(const std::vector<std::string>& options)
{
    SbatchLines result;
    for (const std::string& word : options) {
        if (!quotable_on_a_line(word)) {
            result.refusal = "an sbatch option holds a line end or another control character";
            return result;
        }
        bool option = word.size() > 1 && word[0] == '-';
        if (option && sets_array(word)) {
            result.refusal = "runsweep sets --array itself, to the tasks with runs left (" + word + ")";
            return result;
        }
        if (option) {
            result.lines.push_back("#SBATCH " + word);
        } else if (result.lines.empty()) {
            result.refusal = "the sbatch options start with \"" + word + "\", which is not an option";
            return result;
        } else {
            result.lines.back() += " " + word;
        }
    }
    return result;
}

std::string job_script(const std::string& program, const std::string& runsweep, const std::string& outdir,
                       const TaskShare& share, const std::vector<std::string>& lines)
{
    std::string per_task = std::to_string(share.per_task);
    std::string script = "#!/bin/sh\n";
    script += "#SBATCH --job-name=runsweep-" + program + "\n";
    // sbatch stops reading #SBATCH lines at the first command, so these must come before the exec
    // line.
    for (const std::string& line : lines)
        script += line + "\n";
    script += "# Array task I does runs (I-1)*" + per_task + "+1 to I*" + per_task +
              " of the sweep in this folder's parent,\n"
              "# those not yet complete; submitted again, a task finds its complete runs and skips them.\n";
    // The shell expands the array index when the task runs, and exec puts runsweep in the shell's
    // place.
    script += "exec " + shell_quote(runsweep) + " --task \"$SLURM_ARRAY_TASK_ID\" --runs-per-task " + per_task;
    if (share.jobs > 0)
        script += " --jobs " + std::to_string(share.jobs);
    if (share.retry_failed)
        script += " --retry-failed";
    script += ' ';
    script += shell_quote(outdir);
    script += '\n';
    return script;
}

std::string sbatch_command(const std::string& script, const std::string& output, const std::string& array,
                           std::int64_t max_running)
{
    std::string tasks = array;
    if (max_running > 0) {
        tasks += '%';
        tasks += std::to_string(max_running);
    }
    // The task text goes in unquoted, so it must be in the form array_ranges writes.
    return "sbatch --array=" + tasks + " --output=" + shell_quote(output) + " " + shell_quote(script);
}
