// Attempts at a run: their folder names, taking the run's name without replacing what
// is there, removing abandoned attempts, and two copies of one run at once.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "attempt.h"
#include "run_program.h"
#include "sweep.h"
#include "sweep_support.h"

namespace fs = std::filesystem;

namespace {

TEST(AttemptNames, CarryTheRunTheHostAndTheProcess)
{
    AttemptName name;
    ASSERT_TRUE(read_attempt_name(".0007.part.node12.cluster.example.org.4711", name));
    EXPECT_EQ(name.run, "0007");
    EXPECT_EQ(name.kind, "part");
    EXPECT_EQ(name.host, "node12.cluster.example.org");
    EXPECT_EQ(name.pid, 4711);
    EXPECT_EQ(attempt_name(name), ".0007.part.node12.cluster.example.org.4711");
    AttemptName own = own_attempt("0012", "drop");
    EXPECT_EQ(attempt_name(own), ".0012.drop." + host_name() + "." + std::to_string(getpid()));
    // Run folders, the files runsweep writes whole and other hidden names are no attempts.
    for (const char* other : {"0007", ".0007.part", ".0007.part.vm", ".0007.part.vm.", ".0007.copy.vm.12",
                              ".0007.part.vm.12x", ".runs.tsv.part.vm.12", "..part.vm.12"})
        EXPECT_FALSE(read_attempt_name(other, name)) << other;
}

// A folder holding one file, as a finished attempt does.
fs::path attempt_with(const fs::path& folder, const std::string& bytes)
{
    fs::create_directories(folder);
    write_text(folder / "answers.txt", bytes);
    return folder;
}

TEST(TakeName, NeverReplacesARunThatIsThere)
{
    struct TakeCase {
        const char* target; // what stands under the run's name: "", "run" or "empty"
        bool no_replace;
        Taken expected;
    };
    const TakeCase cases[] = {
        {"", true, Taken::taken},          {"", false, Taken::taken},
        {"run", true, Taken::present},     {"run", false, Taken::present},
        {"empty", true, Taken::present},
        // Without the flag an empty folder is replaced, which loses nothing: no attempt
        // ever stands empty under a run's name.
        {"empty", false, Taken::taken},
    };
    for (const TakeCase& c : cases) {
        fs::path folder = scratch_folder();
        fs::path from = attempt_with(folder / ".0001.part.h.1", "mine\n");
        std::string target = c.target;
        if (target == "run")
            attempt_with(folder / "0001", "first\n");
        if (target == "empty")
            fs::create_directory(folder / "0001");
        std::string what = target + (c.no_replace ? " no-replace" : " plain");
        EXPECT_EQ(take_name(from, folder / "0001", c.no_replace), c.expected) << what;
        if (c.expected == Taken::taken) {
            EXPECT_FALSE(fs::exists(from)) << what;
            EXPECT_EQ(read_file(folder / "0001/answers.txt"), "mine\n") << what;
        } else {
            EXPECT_EQ(read_file(from / "answers.txt"), "mine\n") << what;
            EXPECT_EQ(names_in(folder / "0001"), target == "run" ? "answers.txt" : "") << what;
            EXPECT_EQ(read_file(folder / "0001/answers.txt"), target == "run" ? "first\n" : "<missing answers.txt>")
                << what;
        }
    }
}

// A process of this host that has ended: its number is free.
long ended_process()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(AbandonedAttempts, OnlyThoseWhoseProcessIsGoneOrThatAreOld)
{
    fs::path folder = scratch_folder();
    pid_t alive = fork();
    if (alive == 0) {
        pause();
        _exit(0);
    }
    const std::string host = host_name();
    std::string dead_here = attempt_name({"0001", "part", host, ended_process()});
    std::string dead_drop = attempt_name({"0002", "drop", host, ended_process()});
    std::string alive_here = attempt_name({"0003", "part", host, alive});
    std::string own = attempt_name(own_attempt("0004"));
    std::string elsewhere = attempt_name({"0005", "part", "another-" + host, ended_process()});
    std::string old_elsewhere = attempt_name({"0006", "part", "another-" + host, 1});
    for (const std::string& name : {dead_here, dead_drop, alive_here, own, elsewhere, old_elsewhere})
        attempt_with(folder / name, "");
    attempt_with(folder / "0007", "");
    write_text(folder / attempt_name({"0008", "part", host, ended_process()}), "a file, not an attempt");
    // Eight days old.
    struct timespec times[2] = {{std::time(nullptr) - 8 * 24 * 3600, 0}, {std::time(nullptr) - 8 * 24 * 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / old_elsewhere).c_str(), times, 0), 0);

    EXPECT_EQ(remove_abandoned_attempts(folder, std::time(nullptr)), 3);
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    for (const std::string& gone : {dead_here, dead_drop, old_elsewhere})
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    for (const std::string& kept : {alive_here, own, elsewhere, std::string("0007")})
        EXPECT_TRUE(fs::is_directory(folder / kept)) << kept;
}

// A run of about half a second, so that a second copy starts while the first runs.
const char SLOW_PLAN[] = "2 1 1 100000 400 5\n";

// Starts `command` in a shell of its own.
pid_t start(const std::string& command)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int status_of(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool attempt_going(const fs::path& outdir)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(outdir, error))
        if (entry.path().filename().string().rfind(".0001.part.", 0) == 0)
            return true;
    return false;
}

TEST(TwoCopiesOfARun, OneRunCompleteWithTheSameBytes)
{
    fs::path pool = folder_with_plan(SLOW_PLAN);
    ASSERT_EQ(runsweep(pool, "outbreakfate plan out").status, 0);
    std::map<std::string, std::string> reference = tree(pool / "out", "runs.tsv");

    // Through --task and through a listed line, each of the two started first.
    for (bool task_first : {true, false}) {
        fs::path folder = folder_with_plan(SLOW_PLAN);
        ToolRun list = runsweep(folder, "--list outbreakfate plan out");
        ASSERT_EQ(list.status, 0) << list.errors;
        std::string line = lines_of(list.output).at(0);
        std::string task = shell_quote(program_path("runsweep")) + " --task 1 " + shell_quote((folder / "out").string());
        std::string quiet = " 2> /dev/null";
        pid_t first = start((task_first ? task : line) + quiet);
        for (int k = 0; k < 5000 && !attempt_going(folder / "out"); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(attempt_going(folder / "out"));
        pid_t second = start((task_first ? line : task) + quiet);
        EXPECT_EQ(status_of(first), 0);
        EXPECT_EQ(status_of(second), 0);
        expect_same_tree(tree(folder / "out"), reference, task_first ? "task first" : "line first");
    }
}

} // namespace
