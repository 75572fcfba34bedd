// runsweep: many runs of one of the suite's programs over a plan of answers and seeds.
// Each run is the program itself, in a folder of its own, on one line of answers; the
// runs are independent, so they go to several worker processes at once, or out as shell
// commands for GNU parallel on many machines. The program's answers are read from its
// own --help and the headline values from its files: runsweep knows no model.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogue.h"
#include "failure.h"
#include "run_transaction.h"
#include "sweep.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int MAX_JOBS = 1024;
constexpr int EXIT_RUNS_FAILED = 1;

const char USAGE[] =
    "runsweep: many runs of one of the suite's programs over a plan of answers and seeds.\n"
    "\n"
    "Usage: runsweep PROGRAM PLAN OUTDIR [--jobs N] [--retry-failed]\n"
    "                               run every run of PLAN not yet complete in OUTDIR, N at a\n"
    "                               time (default: one per core), and write OUTDIR/runs.tsv\n"
    "       runsweep --list PROGRAM PLAN OUTDIR [--retry-failed]\n"
    "                               print one shell command per run not yet complete, for\n"
    "                               GNU parallel or a job array\n"
    "       runsweep --collect OUTDIR\n"
    "                               write OUTDIR/runs.tsv once every listed run is done\n"
    "       runsweep --help | --version\n"
    "\n"
    "PROGRAM is one of the suite's programs, taken from the folder that holds runsweep.\n"
    "PLAN holds one line per template of answers, one item per answer in the program's\n"
    "order (see PROGRAM --help); an item is a number, a list {1,2,5}, a range\n"
    "{0.5:3:0.25} or {1..50}, or, for the seed, {spread N}. Lines starting with # are\n"
    "left out. Each line stands for every combination of its items, the last varying\n"
    "fastest; at most 100000 runs.\n"
    "\n"
    "Each run lands in OUTDIR/NNNN/ once its program has exited 0; a run that failed\n"
    "is kept in OUTDIR/failed/NNNN/ and done again only with --retry-failed.\n"
    "\n"
    "Exit status: 0 every run complete; 1 a run failed, a file could not be written, or\n"
    "runs are missing; 2 a bad command line or plan, or OUTDIR holds another sweep;\n"
    "128+N stopped by signal N (the runs complete so far stay).\n";

// ---- what signal handling needs: the signal that stops the sweep, and the workers to
// pass it on to ----
volatile std::sig_atomic_t stop_signal = 0;
pid_t workers[MAX_JOBS];
int worker_count = 0;

extern "C" void on_stop(int signal)
{
    stop_signal = signal;
    for (int i = 0; i < worker_count; ++i)
        if (workers[i] > 0)
            kill(workers[i], signal);
}

// A sweep that fails on the way (a folder it cannot write) leaves no worker running.
extern "C" void stop_workers_at_exit()
{
    for (int i = 0; i < worker_count; ++i)
        if (workers[i] > 0)
            kill(workers[i], SIGTERM);
}

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void stop_signals(sigset_t& set)
{
    sigemptyset(&set);
    for (int signal : STOP_SIGNALS)
        sigaddset(&set, signal);
}

// ---- the progress line, on standard error while it is a terminal ----
struct ProgressLine {
    bool shown;
    bool drawn;
    std::int64_t next_update;
};

std::int64_t now_ns()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void draw_progress(ProgressLine& line, std::int64_t done, std::int64_t total, std::int64_t failed, bool last)
{
    if (!line.shown || (!last && now_ns() < line.next_update))
        return;
    line.next_update = now_ns() + 100000000;
    char text[160];
    int length = std::snprintf(text, sizeof text, "\r\033[K%lld of %lld runs done, %lld failed",
                               static_cast<long long>(done), static_cast<long long>(total),
                               static_cast<long long>(failed));
    if (length > 0 && write(STDERR_FILENO, text, static_cast<std::size_t>(length)) > 0)
        line.drawn = true;
}

void clear_progress(ProgressLine& line)
{
    static const char CLEAR[] = "\r\033[K";
    if (line.drawn && write(STDERR_FILENO, CLEAR, sizeof CLEAR - 1) > 0)
        line.drawn = false;
}

// ---- files ----

bool read_bytes(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes a file whole under a temporary name beside it and gives it its name, so that
// the name never holds a part of it.
void write_whole(const fs::path& path, const std::string& bytes)
{
    std::string part_name = ".";
    part_name += path.filename().string();
    part_name += ".part";
    fs::path part = path.parent_path() / part_name;
    int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        file_failed("create", part.c_str(), errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int error = errno;
            close(fd);
            file_failed("write", part.c_str(), error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0)
        file_failed("close", part.c_str(), errno);
    if (std::rename(part.c_str(), path.c_str()) != 0)
        file_failed("rename into", path.c_str(), errno);
}

void remove_folder(const fs::path& path)
{
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        file_failed("remove", path.c_str(), error.value());
}

// ---- the program ----

// The folder that holds runsweep, where the programs lie beside it.
fs::path own_folder(const char* argv0)
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        self = fs::absolute(argv0, error);
    return self.parent_path();
}

// Runs `program argument` and returns what it writes on standard output; a program
// that cannot be run or exits with a status other than 0 ends the sweep.
std::string output_of(const fs::path& program, const char* argument)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        fail(EXIT_FILE_FAILED, "cannot run %s: %s", program.c_str(), std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0)
        fail(EXIT_FILE_FAILED, "cannot run %s: %s", program.c_str(), std::strerror(errno));
    if (pid == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        execl(program.c_str(), program.filename().c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string output;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(EXIT_FILE_FAILED, "%s %s did not run (status %d)", program.c_str(), argument,
             WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return output;
}

// Everything a sweep knows before it starts: the program, its answers, the plan's runs.
struct Sweep {
    std::string program;   // its name
    fs::path program_path; // the program beside runsweep
    std::string version;   // its --version line
    std::string plan_bytes;
    std::vector<AnswerItem> answers;
    Plan plan;
    fs::path outdir; // absolute
};

void check_used_outdir(const Sweep& sweep, const std::string& plan_name);

// `plan_bytes` is read from `plan_name` when it is empty; a new sweep (not a collection)
// checks a used OUTDIR before the plan, so that a plan for another program is named as such.
Sweep read_sweep(const char* argv0, const std::string& program, const std::string& plan_name,
                 std::string plan_bytes, const fs::path& outdir, bool new_sweep)
{
    Sweep sweep{};
    sweep.program = program;
    sweep.program_path = own_folder(argv0) / program;
    if (headline_columns(program).empty() || program.find('/') != std::string::npos)
        fail(EXIT_BAD_ANSWER, "runsweep: \"%s\" is not a program of the suite", program.c_str());
    if (access(sweep.program_path.c_str(), X_OK) != 0)
        fail(EXIT_BAD_ANSWER, "runsweep: no program %s beside runsweep in %s", program.c_str(),
             sweep.program_path.parent_path().c_str());
    sweep.version = output_of(sweep.program_path, "--version");
    sweep.answers = answers_from_help(output_of(sweep.program_path, "--help"));
    if (sweep.answers.empty())
        fail(EXIT_FILE_FAILED, "runsweep: cannot read the answers of %s from its --help", program.c_str());
    if (new_sweep && !read_bytes(plan_name, plan_bytes))
        fail(EXIT_BAD_ANSWER, "runsweep: cannot read the plan %s: %s", plan_name.c_str(), std::strerror(errno));
    sweep.plan_bytes = plan_bytes;
    std::error_code error;
    sweep.outdir = fs::absolute(outdir, error).lexically_normal();
    if (sweep.outdir.has_filename() == false)
        sweep.outdir = sweep.outdir.parent_path();
    if (new_sweep)
        check_used_outdir(sweep, plan_name);
    sweep.plan = expand_plan(plan_bytes, sweep.answers, MAX_RUNS);
    if (!sweep.plan.refusal.empty())
        fail(EXIT_BAD_ANSWER, "runsweep: %s, %s", plan_name.c_str(), sweep.plan.refusal.c_str());
    return sweep;
}

std::string answers_line(const std::vector<std::string>& items)
{
    std::string line;
    for (const std::string& item : items)
        line += (line.empty() ? "" : " ") + item;
    return line;
}

// A used OUTDIR takes only the same sweep again: the same program, plan and version.
void check_used_outdir(const Sweep& sweep, const std::string& plan_name)
{
    const fs::path& out = sweep.outdir;
    std::error_code error;
    if (!fs::exists(out / "program.txt", error)) {
        if (fs::exists(out, error) && !fs::is_empty(out, error))
            fail(EXIT_BAD_ANSWER, "runsweep: %s is not empty and holds no sweep (no program.txt)", out.c_str());
        return;
    }
    std::string program, plan, version;
    if (!read_bytes(out / "program.txt", program) || !read_bytes(out / "plan.txt", plan) ||
        !read_bytes(out / "version.txt", version))
        fail(EXIT_FILE_FAILED, "runsweep: cannot read the sweep kept in %s", out.c_str());
    if (program != sweep.program + "\n")
        fail(EXIT_BAD_ANSWER, "runsweep: %s holds a sweep of %.*s, not of %s", out.c_str(),
             static_cast<int>(program.size() ? program.size() - 1 : 0), program.c_str(), sweep.program.c_str());
    if (plan != sweep.plan_bytes)
        fail(EXIT_BAD_ANSWER, "runsweep: %s holds a sweep of another plan: %s differs from %s", out.c_str(),
             (out / "plan.txt").c_str(), plan_name.c_str());
    if (version != sweep.version)
        fail(EXIT_BAD_ANSWER, "runsweep: %s holds a sweep made with %.*s; %s is now %.*s", out.c_str(),
             static_cast<int>(version.size() ? version.size() - 1 : 0), version.c_str(), sweep.program.c_str(),
             static_cast<int>(sweep.version.size() ? sweep.version.size() - 1 : 0), sweep.version.c_str());
}

// OUTDIR keeps what the sweep is: the program's name, its version and the plan.
void prepare_outdir(const Sweep& sweep)
{
    const fs::path& out = sweep.outdir;
    std::error_code error;
    if (fs::exists(out / "program.txt", error))
        return;
    fs::create_directories(out, error);
    if (error)
        file_failed("create", out.c_str(), error.value());
    write_whole(out / "plan.txt", sweep.plan_bytes);
    write_whole(out / "version.txt", sweep.version);
    write_whole(out / "program.txt", sweep.program + "\n");
}

// The runs still to be done, by index into the plan's runs.
std::vector<std::size_t> runs_to_do(const Sweep& sweep, bool retry_failed)
{
    std::vector<std::size_t> todo;
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    std::error_code error;
    for (std::size_t i = 0; i < sweep.plan.runs.size(); ++i) {
        std::string name = run_name(static_cast<std::int64_t>(i) + 1, total);
        if (fs::exists(sweep.outdir / name, error))
            continue;
        if (!retry_failed && fs::exists(sweep.outdir / "failed" / name, error))
            continue;
        todo.push_back(i);
    }
    return todo;
}

// runs.tsv, from the run folders. Returns the runs whose version differs from the
// sweep's; ends the sweep when a run is neither complete nor failed.
std::vector<std::string> write_runs_table(const Sweep& sweep)
{
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    std::string table = "run";
    for (const AnswerItem& answer : sweep.answers)
        table += "\t" + answer.column;
    table += "\tstatus";
    for (const char* column : headline_columns(sweep.program))
        table += std::string("\t") + column;
    table += "\n";
    std::vector<std::string> missing, other_version;
    std::error_code error;
    for (std::int64_t i = 0; i < total; ++i) {
        const std::vector<std::string>& items = sweep.plan.runs[static_cast<std::size_t>(i)];
        std::string name = run_name(i + 1, total);
        std::string line = std::to_string(i + 1);
        std::int64_t samples = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            line += "\t" + items[k];
            if (sweep.answers[k].samples)
                samples = std::atoll(items[k].c_str());
        }
        std::vector<std::string> values;
        std::string status;
        if (fs::is_directory(sweep.outdir / name, error)) {
            std::string version;
            if (!read_bytes(sweep.outdir / name / "version.txt", version) || version != sweep.version)
                other_version.push_back(name + " (" + version.substr(0, version.find('\n')) + ")");
            status = "0";
            values = headline_values(sweep.program, (sweep.outdir / name).string(), samples);
        } else if (read_bytes(sweep.outdir / "failed" / name / "status.txt", status)) {
            status = status.substr(0, status.find('\n'));
            values.assign(headline_columns(sweep.program).size(), "");
        } else {
            missing.push_back(name);
            continue;
        }
        line += "\t" + status;
        for (const std::string& value : values)
            line += "\t" + value;
        table += line + "\n";
    }
    if (!missing.empty()) {
        std::string names;
        for (std::size_t k = 0; k < missing.size() && k < 10; ++k)
            names += " " + missing[k];
        fail(EXIT_FILE_FAILED, "runsweep: %zu of %lld runs in %s are not done:%s%s; no runs.tsv written",
             missing.size(), static_cast<long long>(total), sweep.outdir.c_str(), names.c_str(),
             missing.size() > 10 ? " ..." : "");
    }
    write_whole(sweep.outdir / "runs.tsv", table);
    return other_version;
}

// ---- the built-in pool ----

struct Worker {
    pid_t pid;       // 0 when free
    std::size_t run; // index into the plan's runs
};

// Starts run `index` in its temporary folder: answers.txt and version.txt first, then
// the program with its standard streams on files of the folder.
pid_t start_run(const Sweep& sweep, std::size_t index, const sigset_t& unblocked)
{
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    std::string name = run_name(static_cast<std::int64_t>(index) + 1, total);
    fs::path part = sweep.outdir / ("." + name + ".part");
    remove_folder(part);
    std::error_code error;
    fs::create_directory(part, error);
    if (error)
        file_failed("create", part.c_str(), error.value());
    write_whole(part / "answers.txt", answers_line(sweep.plan.runs[index]) + "\n");
    write_whole(part / "version.txt", sweep.version);
    pid_t pid = fork();
    if (pid < 0)
        fail(EXIT_FILE_FAILED, "runsweep: cannot start a run: %s", std::strerror(errno));
    if (pid == 0) {
        for (int signal : STOP_SIGNALS)
            std::signal(signal, SIG_DFL);
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        if (chdir(part.c_str()) != 0)
            _exit(127);
        int in = open("answers.txt", O_RDONLY);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(in);
        close(out);
        close(err);
        execl(sweep.program_path.c_str(), sweep.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Files a run that has ended: complete, failed, or stopped by the sweep's interruption.
// Returns whether it failed.
bool finish_run(const Sweep& sweep, std::size_t index, int status)
{
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    std::string name = run_name(static_cast<std::int64_t>(index) + 1, total);
    fs::path part = sweep.outdir / ("." + name + ".part");
    std::error_code error;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        remove_folder(sweep.outdir / "failed" / name);
        fs::rename(part, sweep.outdir / name, error);
        if (error)
            file_failed("rename into", (sweep.outdir / name).c_str(), error.value());
        return false;
    }
    if (stop_signal != 0) {
        remove_folder(part);
        return false;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    write_whole(part / "status.txt", std::to_string(code) + "\n");
    fs::create_directories(sweep.outdir / "failed", error);
    remove_folder(sweep.outdir / "failed" / name);
    fs::rename(part, sweep.outdir / "failed" / name, error);
    if (error)
        file_failed("rename into", (sweep.outdir / "failed" / name).c_str(), error.value());
    return true;
}

// Runs every run still to do on `jobs` workers. An interruption ends the sweep by its
// signal once the running workers have stopped.
void run_pool(const Sweep& sweep, const std::vector<std::size_t>& todo, int jobs)
{
    sigset_t stops, previous;
    stop_signals(stops);
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: a signal wakes the wait for the workers
    sigprocmask(SIG_BLOCK, &stops, &previous);
    for (int signal : STOP_SIGNALS)
        sigaction(signal, &action, nullptr);

    std::vector<Worker> pool(static_cast<std::size_t>(jobs), Worker{0, 0});
    worker_count = jobs;
    std::atexit(stop_workers_at_exit);
    ProgressLine progress{isatty(STDERR_FILENO) != 0, false, 0};
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    std::int64_t done = total - static_cast<std::int64_t>(todo.size());
    std::int64_t failed = 0;
    std::size_t next = 0;
    int running = 0;
    draw_progress(progress, done, total, failed, true);
    for (;;) {
        // Signals stay blocked while a worker starts, so that none is left unstopped.
        for (std::size_t w = 0; w < pool.size() && next < todo.size() && stop_signal == 0; ++w) {
            if (pool[w].pid != 0)
                continue;
            pool[w] = {start_run(sweep, todo[next], previous), todo[next]};
            workers[w] = pool[w].pid;
            ++next;
            ++running;
        }
        if (running == 0)
            break;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        sigprocmask(SIG_BLOCK, &stops, nullptr);
        if (pid < 0)
            continue; // a signal: the workers have it too, and are waited for next
        for (std::size_t w = 0; w < pool.size(); ++w) {
            if (pool[w].pid != pid)
                continue;
            workers[w] = 0;
            pool[w].pid = 0;
            --running;
            bool run_failed = finish_run(sweep, pool[w].run, status);
            failed += run_failed ? 1 : 0;
            done += (WIFEXITED(status) && WEXITSTATUS(status) == 0) || run_failed ? 1 : 0;
        }
        draw_progress(progress, done, total, failed, false);
    }
    clear_progress(progress);
    if (stop_signal != 0) {
        int signal = stop_signal;
        tell("runsweep: interrupted; %lld of %lld runs are done, the same command goes on from there",
             static_cast<long long>(done), static_cast<long long>(total));
        std::signal(signal, SIG_DFL);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        std::raise(signal);
        std::_Exit(128 + signal);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int sweep_in_place(const Sweep& sweep, int jobs, bool retry_failed)
{
    int lock = open(sweep.outdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        file_failed("open", sweep.outdir.c_str(), errno);
    if (flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        fail(EXIT_FILE_FAILED, "runsweep: another sweep is running in %s", sweep.outdir.c_str());
    std::vector<std::size_t> todo = runs_to_do(sweep, retry_failed);
    run_pool(sweep, todo, jobs);
    std::vector<std::string> other_version = write_runs_table(sweep);
    std::vector<std::string> failed_names;
    std::error_code error;
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    for (std::int64_t i = 1; i <= total; ++i)
        if (!fs::exists(sweep.outdir / run_name(i, total), error))
            failed_names.push_back(run_name(i, total));
    if (!failed_names.empty()) {
        std::string names;
        for (std::size_t k = 0; k < failed_names.size() && k < 10; ++k)
            names += " " + failed_names[k];
        tell("runsweep: %zu of %lld runs failed, kept in %s/failed/:%s%s", failed_names.size(),
             static_cast<long long>(total), sweep.outdir.c_str(), names.c_str(), failed_names.size() > 10 ? " ..." : "");
    }
    if (!other_version.empty())
        tell("runsweep: %zu runs were made with another version than %s", other_version.size(),
             sweep.version.substr(0, sweep.version.find('\n')).c_str());
    int status = end_run();
    return failed_names.empty() && other_version.empty() ? status : EXIT_RUNS_FAILED;
}

int list_commands(const Sweep& sweep, bool retry_failed)
{
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    for (std::size_t index : runs_to_do(sweep, retry_failed))
        say("%s\n", run_command(sweep.outdir.string(), sweep.program_path.string(),
                                run_name(static_cast<std::int64_t>(index) + 1, total),
                                answers_line(sweep.plan.runs[index]))
                        .c_str());
    return end_run();
}

int collect(const char* argv0, const fs::path& outdir)
{
    std::string program, plan;
    if (!read_bytes(outdir / "program.txt", program) || !read_bytes(outdir / "plan.txt", plan))
        fail(EXIT_BAD_ANSWER, "runsweep: %s holds no sweep (no program.txt or plan.txt)", outdir.c_str());
    program = program.substr(0, program.find('\n'));
    Sweep sweep = read_sweep(argv0, program, (outdir / "plan.txt").string(), plan, outdir, false);
    std::string version;
    if (read_bytes(outdir / "version.txt", version))
        sweep.version = version;
    std::vector<std::string> other_version = write_runs_table(sweep);
    if (other_version.empty())
        return end_run();
    std::string names;
    for (std::size_t k = 0; k < other_version.size() && k < 10; ++k)
        names += " " + other_version[k];
    tell("runsweep: %zu runs were made with another version than %s:%s%s", other_version.size(),
         version.substr(0, version.find('\n')).c_str(), names.c_str(), other_version.size() > 10 ? " ..." : "");
    end_run();
    return EXIT_RUNS_FAILED;
}

[[noreturn]] void usage_error(const char* what)
{
    fail(EXIT_BAD_ANSWER, "runsweep: %s\n\n%.*s", what, static_cast<int>(sizeof USAGE - 2), USAGE);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words;
    bool list = false, collecting = false, retry_failed = false;
    long jobs = sysconf(_SC_NPROCESSORS_ONLN);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" && argc == 2) {
            say("%s", USAGE);
            return end_run();
        }
        if (arg == "--version" && argc == 2) {
            say("runsweep (population processes) %s\n", SUITE_VERSION);
            return end_run();
        }
        if (arg == "--list") {
            list = true;
        } else if (arg == "--collect") {
            collecting = true;
        } else if (arg == "--retry-failed") {
            retry_failed = true;
        } else if (arg == "--jobs" || arg.rfind("--jobs=", 0) == 0) {
            std::string count = arg == "--jobs" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(7);
            char* end = nullptr;
            jobs = std::strtol(count.c_str(), &end, 10);
            if (count.empty() || *end != '\0' || jobs < 1 || jobs > MAX_JOBS)
                usage_error("--jobs takes a number of workers from 1 to 1024");
        } else if (arg.rfind("--", 0) == 0) {
            usage_error(("unknown option " + arg).c_str());
        } else {
            words.push_back(arg);
        }
    }
    if (jobs < 1)
        jobs = 1;
    if (collecting) {
        if (list || words.size() != 1)
            usage_error("--collect takes OUTDIR alone");
        return collect(argv[0], words[0]);
    }
    if (words.size() != 3)
        usage_error("expected PROGRAM PLAN OUTDIR");
    Sweep sweep = read_sweep(argv[0], words[0], words[1], "", words[2], true);
    prepare_outdir(sweep);
    if (list)
        return list_commands(sweep, retry_failed);
    return sweep_in_place(sweep, static_cast<int>(std::min<long>(jobs, MAX_JOBS)), retry_failed);
}
