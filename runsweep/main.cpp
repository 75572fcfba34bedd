// runsweep: many runs of one of the suite's programs over a plan of answers and seeds.
// Each run is the program itself, in a folder of its own, on one line of answers; the
// runs are independent, so they go to several worker processes at once, out as
// commands for GNU parallel on many machines, or to a Slurm job array. The program's
// answers and headlines are read from its description (the catalogue's, or its own
// --describe) and the headline values from its files: runsweep knows no model.

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue.h"
#include "failure.h"
#include "folder.h"
#include "pool.h"
#include "run_transaction.h"
#include "slurm.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace fs = std::filesystem;

namespace {

// Shared by every mode that finds a failed run, a run made with another version or a damaged
// result file; the usage text promises this status to scripts.
constexpr int EXIT_RUNS_FAILED = 1;
// The same bound as MAX_WORKERS in pool.cpp, which sizes the table of workers there; run_pool cuts
// a larger number down to its own limit, so raising this one alone changes nothing.
constexpr long MAX_JOBS = 1024;

const char USAGE[] =
    "runsweep: many runs of one of the suite's programs over a plan of answers and seeds.\n"
    "\n"
    "Usage: runsweep PROGRAM PLAN OUTDIR [--jobs N] [--retry-failed]\n"
    "  or:  runsweep --list PROGRAM PLAN OUTDIR [--retry-failed]\n"
    "  or:  runsweep --slurm PROGRAM PLAN OUTDIR [OPTION...] [-- SBATCH OPTIONS...]\n"
    "  or:  runsweep --task I [--runs-per-task K] [--jobs N] [--retry-failed] OUTDIR\n"
    "  or:  runsweep --run R OUTDIR\n"
    "  or:  runsweep --collect OUTDIR\n"
    "  or:  runsweep --help | --version\n"
    "\n"
    "  PROGRAM PLAN OUTDIR  run every run of PLAN not yet complete in OUTDIR, N at a\n"
    "                       time (default: one per core), and write OUTDIR/runs.tsv\n"
    "  --list               print one command per run not yet complete, for GNU\n"
    "                       parallel: each is runsweep --run on that run\n"
    "  --slurm              with the options [--runs-per-task K] [--max-running M]\n"
    "                       [--jobs N] [--retry-failed]: write OUTDIR/slurm/sweep.sbatch,\n"
    "                       a job array of K runs per task (default 1), N at a time in\n"
    "                       a task, and print the sbatch line that submits the tasks\n"
    "                       with runs left, M tasks at a time\n"
    "  --task I             do the runs of array task I not yet complete\n"
    "  --run R              do run R unless it is complete\n"
    "  --collect OUTDIR     write OUTDIR/runs.tsv once every run is done\n"
    "\n"
    "PROGRAM is one of the suite's programs, taken from the folder that holds runsweep.\n"
    "PLAN holds one line per template of answers, one item per answer in the program's\n"
    "order (see PROGRAM --help); an item is a number, a list {1,2,5}, a range\n"
    "{0.5:3:0.25} or {1..50}, or, for the seed, {spread N}. Lines starting with # are\n"
    "left out. Each line stands for every combination of its items, the last varying\n"
    "fastest; at most 100000 runs.\n"
    "\n"
    "Each run lands in OUTDIR/NNNN/ once its program has exited 0; a run that failed\n"
    "is kept in OUTDIR/failed/NNNN/ and done again only with --retry-failed. Two\n"
    "attempts at the same run at once never mix: the first to finish is kept.\n"
    "\n"
    "Exit status: 0 every run complete; 1 a run failed, a file could not be written, or\n"
    "runs are missing; 2 a bad command line or plan, or OUTDIR holds another sweep;\n"
    "128+N stopped by signal N (the runs complete so far stay).\n";

// Ends the program with status 2 as the usage text gives it, so callers need no return after it.
// The precision sizeof USAGE - 2 leaves out the closing NUL and the last line end of the text.
[[noreturn]] void usage_error(const std::string& what)
{
    fail(EXIT_BAD_ANSWER, "%s\n\n%.*s", what.c_str(), static_cast<int>(sizeof USAGE - 2), USAGE);
}

// The command line, read whole before anything is done.
struct Options {
    // Empty means the sweep runs here, in this process's own pool.
    std::string mode; // "", "--list", "--slurm", "--task", "--run" or "--collect"
    // The arguments that are not options, in order: OUTDIR alone for --task, --run and --collect,
    // otherwise PROGRAM, PLAN and OUTDIR. read_options checks the count, so main may index them
    // without a test.
    std::vector<std::string> words;
    long jobs = 0; // 0: the mode's default
    long per_task = 1;
    // Stays 0 when the option is not given, since the command line takes no value below 1.
    long max_running = 0;
    // Counts from 1, unlike the indices into the plan's runs, which count from 0.
    long number = 0; // --task's I, --run's R
    bool retry_failed = false;
    std::vector<std::string> sbatch; // what follows "--"
};

// Accepts the text only when strtol has used all of it: "12x" leaves `end` on the x and is
// refused, and so is an empty text, which strtol alone would turn into 0.
long count_of(const std::string& option, const std::string& text, long low, long high)
{
    char* end = nullptr;
    // strtol sets errno for a number beyond the range of long but does not clear it on success, so
    // an older error would otherwise refuse a good number.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        usage_error(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// Goes through the arguments once and checks the number of words only afterwards, because the mode
// that decides how many are needed may come after them.
Options read_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        std::size_t equals = arg.find('=');
        // "--jobs=4" gives the name "--jobs", and value_of then returns "4". A word without the
        // leading dashes keeps its equals sign, so a folder called "a=b" stays whole.
        std::string name = arg.rfind("--", 0) == 0 && equals != std::string::npos ? arg.substr(0, equals) : arg;
        // Moves `i` past the next argument when the value is not joined by an equals sign, so it
        // must be called once per option, and only for options that take a value.
        auto value_of = [&]() {
            if (equals != std::string::npos && name != arg)
                return arg.substr(equals + 1);
            if (i + 1 >= argc)
                usage_error(name + " needs a value");
            return std::string(argv[++i]);
        };
        // Everything after a bare "--" is kept as it stands for sbatch, and the loop ends here so
        // that none of it is taken for an option of runsweep.
        if (arg == "--") {
            options.sbatch.assign(argv + i + 1, argv + argc);
            break;
        }
        if (name == "--list" || name == "--slurm" || name == "--collect" || name == "--task" || name == "--run") {
            if (!options.mode.empty())
                usage_error(options.mode + " and " + name + " go one at a time");
            options.mode = name;
            if (name == "--task" || name == "--run")
                options.number = count_of(name, value_of(), 1, MAX_RUNS);
        } else if (name == "--retry-failed") {
            options.retry_failed = true;
        } else if (name == "--jobs") {
            options.jobs = count_of(name, value_of(), 1, MAX_JOBS);
        } else if (name == "--runs-per-task") {
            options.per_task = count_of(name, value_of(), 1, MAX_RUNS);
        } else if (name == "--max-running") {
            options.max_running = count_of(name, value_of(), 1, MAX_RUNS);
        } else if (arg.rfind("--", 0) == 0) {
            usage_error("unknown option " + arg);
        } else {
            options.words.push_back(arg);
        }
    }
    // These modes work on a sweep that OUTDIR already keeps, program and plan included, so naming
    // those again is refused.
    bool folder_alone = options.mode == "--task" || options.mode == "--run" || options.mode == "--collect";
    if (folder_alone && options.words.size() != 1)
        usage_error(options.mode + " takes OUTDIR alone");
    if (!folder_alone && options.words.size() != 3)
        usage_error("expected PROGRAM PLAN OUTDIR");
    if (!options.sbatch.empty() && options.mode != "--slurm")
        usage_error("only --slurm takes sbatch options after --");
    return options;
}

// The version is cut at its first line end to keep the message on one line; without a line end,
// find gives npos and substr takes the whole text.
void tell_other_version(const std::vector<std::string>& other_version, const std::string& version)
{
    tell("%zu runs were made with another version than %s:%s", other_version.size(),
         version.substr(0, version.find('\n')).c_str(), some_names(other_version).c_str());
}

// Each damaged result file of a complete run, which runs.tsv marks as failed.
void tell_damaged(const std::vector<std::string>& damaged)
{
    for (const std::string& damage : damaged)
        tell("%s: the run is marked failed (status 1) in runs.tsv", damage.c_str());
}

// Holds the folder's lock from before the choice of runs until the process ends, so that a second
// sweep in place cannot choose the same runs. The table is written after the pool has finished,
// when each run should lie either under its own name or in failed/.
int sweep_in_place(const Sweep& sweep, int jobs, bool retry_failed)
{
    // The descriptor is left open on purpose of the lock, which lasts as long as it does.
    // O_CLOEXEC closes it in the programs the pool starts, so none of them carries the lock on.
    int lock = open(sweep.outdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        file_failed("open", sweep.outdir.c_str(), errno);
    // LOCK_NB makes a second sweep stop at once with a message instead of waiting for the first to
    // end.
    if (flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        fail(EXIT_FILE_FAILED, "another sweep is running in %s", sweep.outdir.c_str());
    run_pool(sweep, runs_to_do(sweep, retry_failed), jobs);
    std::vector<std::string> damaged;
    std::vector<std::string> other_version = write_runs_table(sweep, sweep.version, damaged);
    tell_damaged(damaged);
    std::vector<std::string> failed;
    std::error_code error;
    // finish_run gives a run its name directly under OUTDIR only after exit status 0, so a run
    // without that folder has failed. This also counts failures of earlier sweeps that were not
    // tried again.
    for (std::size_t i = 0; i < sweep.plan.runs.size(); ++i)
        if (!fs::exists(sweep.outdir / run_folder(sweep, i), error))
            failed.push_back(run_folder(sweep, i));
    if (!failed.empty())
        tell("%zu of %zu runs failed, kept in %s/failed/:%s", failed.size(), sweep.plan.runs.size(),
             sweep.outdir.c_str(), some_names(failed).c_str());
    if (!other_version.empty())
        tell_other_version(other_version, sweep.version);
    // end_run is called in both cases; its status counts only when no run failed, differs in
    // version or is damaged.
    int status = end_run();
    return failed.empty() && other_version.empty() && damaged.empty() ? status : EXIT_RUNS_FAILED;
}

// On Linux this link leads to the running executable itself, so the commands written out do not
// depend on argv[0], PATH or the current folder.
std::string runsweep_path()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

// A name for a message on one line: each control character as \xHH.
std::string printable(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character; as unsigned, the bytes of UTF-8 letters are shown unchanged.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // Room for the four characters of an escape and its NUL: a line end, byte 10, becomes
            // \x0a.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

// The folder and runsweep's own path go into commands for the shell, one a line.
void check_for_commands(const Sweep& sweep)
{
    if (!quotable_on_a_line(sweep.outdir.string()))
        fail(EXIT_BAD_ANSWER, "OUTDIR %s holds a line end or another control character, which a command "
             "written for the shell cannot carry; choose a folder without one", printable(sweep.outdir.string()).c_str());
    if (!quotable_on_a_line(runsweep_path()))
        fail(EXIT_BAD_ANSWER, "runsweep's own path holds a line end or another control character, which a command "
             "written for the shell cannot carry");
}

// Each command names only OUTDIR and the run, so prepare_outdir must have stored the sweep there
// first. --retry-failed matters only for the choice made here, since do_run does a run again even
// when it failed before.
int list_commands(const Sweep& sweep, bool retry_failed)
{
    std::string runsweep = shell_quote(runsweep_path());
    std::string outdir = shell_quote(sweep.outdir.string());
    for (std::size_t index : runs_to_do(sweep, retry_failed))
        say("%s --run %zu %s\n", runsweep.c_str(), index + 1, outdir.c_str());
    return end_run();
}

// Stores the sweep, writes the script and prints the command that submits it; nothing is submitted
// here. The tasks later find the sweep in OUTDIR through --task.
int write_job_array(const Sweep& sweep, const Options& options)
{
    // The sbatch options are checked before prepare_outdir, so a refused one ends the program
    // before the sweep is stored.
    SbatchLines lines = sbatch_lines(options.sbatch);
    if (!lines.refusal.empty())
        fail(EXIT_BAD_ANSWER, "%s", lines.refusal.c_str());
    prepare_outdir(sweep);
    // Only tasks with a run left go into the array, so a repeated call can give an array with gaps
    // in its indices.
    std::vector<std::int64_t> tasks = tasks_to_do(runs_to_do(sweep, options.retry_failed), options.per_task);
    if (tasks.empty()) {
        tell("no run of %s is left to do; runsweep --collect %s writes runs.tsv", sweep.outdir.c_str(),
             sweep.outdir.c_str());
        return end_run();
    }
    // Slurm does not create the folder of a task's output file, so it has to be there before the
    // job starts; the script goes into the same folder.
    fs::path folder = sweep.outdir / "slurm";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        file_failed("create", folder.c_str(), error.value());
    fs::path script = folder / "sweep.sbatch";
    // `jobs` may still be 0 here, for an option not given; do_task takes 0 as one run at a time.
    TaskShare share{options.per_task, options.jobs, options.retry_failed};
    write_whole(script, job_script(sweep.program, runsweep_path(), sweep.outdir.string(), share, lines.lines));
    // Slurm's own default MaxArraySize of 1001 takes task indices up to 1000.
    if (tasks.back() > 1000)
        tell("the array goes up to task %lld; a cluster with Slurm's default MaxArraySize takes indices "
             "up to 1000 only, and a larger --runs-per-task makes fewer tasks",
             static_cast<long long>(tasks.back()));
    // Slurm replaces %A by the number of the array job and %a by the index of the task, which
    // gives each task an output file of its own.
    say("%s\n", sbatch_command(script.string(), (folder / "task-%A_%a.out").string(), array_ranges(tasks),
                               options.max_running)
                    .c_str());
    return end_run();
}

// Runs `todo` as this machine's share of a sweep that others carry out too: no lock
// on OUTDIR and no runs.tsv, which --collect writes once every share is done.
int do_share(const Sweep& sweep, const std::vector<std::size_t>& todo, long jobs)
{
    PoolOutcome outcome = run_pool(sweep, todo, static_cast<int>(jobs));
    int status = end_run();
    return outcome.failed == 0 ? status : EXIT_RUNS_FAILED;
}

// Cuts the task's share out of the plan as the indices from `first` to before `end`, then leaves
// out the runs that need no work. The share depends on --runs-per-task, so every task of one array
// must be given the same value.
int do_task(const Sweep& sweep, const Options& options)
{
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    TaskRuns runs = task_runs(options.number, options.per_task, total);
    std::vector<std::size_t> todo = runs_to_do(sweep, options.retry_failed, static_cast<std::size_t>(runs.first),
                                               static_cast<std::size_t>(runs.end));
    // One run at a time by default, unlike a sweep in place, which takes one per core: a task
    // should not use cores it was not given.
    return do_share(sweep, todo, options.jobs > 0 ? options.jobs : 1);
}

int do_run(const Sweep& sweep, long number)
{
    // The upper limit is known only once the plan has been read from OUTDIR; read_options could
    // check no more than the range from 1 to MAX_RUNS.
    if (number > static_cast<long>(sweep.plan.runs.size()))
        usage_error("the sweep in " + sweep.outdir.string() + " has " + std::to_string(sweep.plan.runs.size()) +
                    " runs, no run " + std::to_string(number));
    // `number` is at least 1, so this cannot wrap around: run 1 is index 0.
    std::size_t index = static_cast<std::size_t>(number - 1);
    std::error_code error;
    std::vector<std::size_t> todo;
    // Only a complete run has its folder directly under OUTDIR. A failed one lies in failed/, so
    // it is done again here without --retry-failed.
    if (!fs::exists(sweep.outdir / run_folder(sweep, index), error))
        todo.push_back(index);
    return do_share(sweep, todo, 1);
}

// Starts no run: it builds the table from the folders that the shares have left. write_runs_table
// ends the program when a run is still missing, so the lines after it see a finished sweep.
int collect(const fs::path& outdir, const char* argv0)
{
    Sweep sweep = read_kept_sweep(argv0, outdir);
    std::string version;
    // The runs are compared with the version stored in OUTDIR; the one in `sweep` stands in when
    // that file cannot be read.
    if (!read_bytes(outdir / "version.txt", version))
        version = sweep.version;
    std::vector<std::string> damaged;
    std::vector<std::string> other_version = write_runs_table(sweep, version, damaged);
    tell_damaged(damaged);
    if (other_version.empty() && damaged.empty())
        return end_run();
    if (!other_version.empty())
        tell_other_version(other_version, version);
    // Called for what it does at the end of the program; its status is dropped because the result
    // is already a failure.
    end_run();
    return EXIT_RUNS_FAILED;
}

// A folder holding "%", which Slurm would read as one of its patterns in the task's
// output name, is refused.
void check_for_slurm(const Sweep& sweep)
{
    if (sweep.outdir.string().find('%') != std::string::npos)
        fail(EXIT_BAD_ANSWER, "OUTDIR %s holds a \"%%\", which Slurm reads as a pattern in file names; "
             "choose a folder without one", sweep.outdir.c_str());
}

} // namespace

// Reads the whole command line first, then splits by where the sweep comes from: --collect, --task
// and --run take it from OUTDIR, the other modes from PROGRAM and PLAN. Those others store it in
// OUTDIR before they run or hand out anything.
int main(int argc, char** argv)
{
    // Recognised only as the sole argument; beside others, --help reaches read_options and is
    // refused there as an unknown option.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        say("%s", USAGE);
        return end_run();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        say("runsweep (population processes) %s\n", SUITE_VERSION);
        return end_run();
    }
    // Every line runsweep writes on standard error starts with its name.
    set_message_prefix("runsweep");
    Options options = read_options(argc, argv);
    if (options.mode == "--collect")
        return collect(options.words[0], argv[0]);
    if (options.mode == "--task" || options.mode == "--run") {
        Sweep sweep = read_kept_sweep(argv[0], options.words[0]);
        return options.mode == "--task" ? do_task(sweep, options) : do_run(sweep, options.number);
    }
    Sweep sweep = read_new_sweep(argv[0], options.words[0], options.words[1], options.words[2]);
    // These checks come before prepare_outdir, so a folder whose name cannot go into a command is
    // refused before the sweep is stored in it.
    if (options.mode == "--slurm" || options.mode == "--list")
        check_for_commands(sweep);
    if (options.mode == "--slurm") {
        // write_job_array calls prepare_outdir itself, after its own check of the sbatch options,
        // which is why this mode returns before the call below.
        check_for_slurm(sweep);
        return write_job_array(sweep, options);
    }
    prepare_outdir(sweep);
    if (options.mode == "--list")
        return list_commands(sweep, options.retry_failed);
    // sysconf gives -1 when it cannot tell the number of cores, which becomes 1; 8 cores give 8
    // jobs, and 2000 are held to 1024.
    long jobs = options.jobs > 0 ? options.jobs : std::min(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L), MAX_JOBS);
    return sweep_in_place(sweep, static_cast<int>(jobs), options.retry_failed);
}
