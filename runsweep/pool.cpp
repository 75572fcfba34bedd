#include "pool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "attempt.h"
#include "failure.h"
#include "progress.h"

namespace fs = std::filesystem;

namespace {

constexpr int MAX_WORKERS = 1024;

// ---- what signal handling needs: the signal that stops the sweep, and the workers to
// pass it on to ----
volatile std::sig_atomic_t stop_signal = 0;
pid_t workers[MAX_WORKERS];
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

// This process's attempt folder for the run at `index`.
fs::path attempt_folder(const Sweep& sweep, std::size_t index)
{
    return sweep.outdir / attempt_name(own_attempt(run_folder(sweep, index)));
}

// Starts the run at `index` in its attempt folder: answers.txt and version.txt first,
// then the program with its standard streams on files of the folder.
pid_t start_run(const Sweep& sweep, std::size_t index, const sigset_t& unblocked)
{
    fs::path part = attempt_folder(sweep, index);
    std::error_code error;
    fs::remove_all(part, error); // left by an earlier process of the same number
    fs::create_directory(part, error);
    if (error)
        file_failed("create", part.c_str(), error.value());
    write_whole(part / "answers.txt", answers_line(sweep.plan.runs[index]) + "\n");
    write_whole(part / "version.txt", sweep.version);
    pid_t pid = fork();
    if (pid < 0)
        fail(EXIT_FILE_FAILED, "cannot start a run: %s", std::strerror(errno));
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

// Files an attempt whose program has ended: under the run's name when it exited 0 and
// no other attempt was first, in failed/ when it failed and the run is not complete,
// and nowhere when the sweep is being stopped. Returns whether the run failed.
bool finish_run(const Sweep& sweep, std::size_t index, int status)
{
    std::string name = run_folder(sweep, index);
    fs::path part = attempt_folder(sweep, index);
    fs::path failed = sweep.outdir / "failed" / name;
    std::error_code error;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (take_name(part, sweep.outdir / name) == Taken::present)
            discard(part); // another attempt was first: the run is complete
        discard(failed);
        return false;
    }
    if (stop_signal != 0 || fs::exists(sweep.outdir / name, error)) {
        discard(part);
        return false;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    write_whole(part / "status.txt", std::to_string(code) + "\n");
    fs::create_directories(sweep.outdir / "failed", error);
    if (error)
        file_failed("create", (sweep.outdir / "failed").c_str(), error.value());
    discard(failed);
    if (take_name(part, failed) == Taken::present)
        discard(part); // another attempt failed at the same time and is kept
    return true;
}

void remove_abandoned(const Sweep& sweep)
{
    std::time_t now = std::time(nullptr);
    remove_abandoned_attempts(sweep.outdir, now);
    std::error_code error;
    if (fs::is_directory(sweep.outdir / "failed", error))
        remove_abandoned_attempts(sweep.outdir / "failed", now);
}

// Ends runsweep by the signal that stopped the sweep, once every worker has stopped.
[[noreturn]] void end_by_signal(const PoolOutcome& outcome, std::int64_t total, const sigset_t& previous)
{
    int signal = stop_signal;
    tell("interrupted; %lld of %lld runs are done, the same command goes on from there",
         static_cast<long long>(outcome.done), static_cast<long long>(total));
    std::signal(signal, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

struct Worker {
    pid_t pid;       // 0 when free
    std::size_t run; // index into the plan's runs
};

} // namespace

PoolOutcome run_pool(const Sweep& sweep, const std::vector<std::size_t>& todo, int jobs)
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
    remove_abandoned(sweep);

    jobs = std::min(jobs, MAX_WORKERS);
    std::vector<Worker> pool(static_cast<std::size_t>(jobs), Worker{0, 0});
    worker_count = jobs;
    std::atexit(stop_workers_at_exit);
    std::int64_t total = static_cast<std::int64_t>(sweep.plan.runs.size());
    PoolOutcome outcome{total - static_cast<std::int64_t>(todo.size()), 0};
    Progress progress = progress_start(ProgressOf::runs, static_cast<double>(total), false);
    progress.next_update = 0; // the first line again, with the runs done before
    if (progress.shown)
        progress_draw(progress, static_cast<double>(outcome.done));
    std::size_t next = 0;
    int running = 0;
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
            outcome.failed += run_failed ? 1 : 0;
            outcome.done += (WIFEXITED(status) && WEXITSTATUS(status) == 0) || run_failed ? 1 : 0;
        }
        progress.failed = outcome.failed;
        if (progress.shown)
            progress_draw(progress, static_cast<double>(outcome.done));
    }
    progress_clear();
    if (stop_signal != 0)
        end_by_signal(outcome, total, previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return outcome;
}
