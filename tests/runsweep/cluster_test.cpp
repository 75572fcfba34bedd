// Sweeps on the engines of a real cluster, each started by the test itself on 127.0.0.1
// with its files in a scratch folder and stopped by its process id: a single-node Slurm
// (munged, slurmctld, slurmd) running job arrays, and an sshd that GNU parallel logs in
// to. Each sweep is compared byte for byte with the same sweep on the local pool. A test
// whose packages are missing is skipped.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "attempt.h"
#include "run_program.h"
#include "slurm.h"
#include "sweep.h"
#include "sweep_support.h"

namespace fs = std::filesystem;

namespace {

bool installed(const std::string& command)
{
    return std::system(("command -v " + command + " > /dev/null 2>&1").c_str()) == 0;
}

// The first missing command of `commands`, or "".
std::string first_missing(const std::vector<std::string>& commands)
{
    for (const std::string& command : commands)
        if (!installed(command))
            return command;
    return "";
}

// What `command` (shell text) writes on standard output, and its status.
struct Shell {
    int status;
    std::string output;
};

Shell shell(const std::string& command)
{
    Shell result{0, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {127, ""};
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return result;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Waits up to `seconds` for `ready`, looking every `step_ms` milliseconds.
bool wait_for(const std::function<bool()>& ready, double seconds, int step_ms = 50)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
    return ready();
}

// A TCP port on 127.0.0.1 that nothing listens on, from `first` on: a test run beside
// another one (two checkouts on one machine) takes the next.
int free_port(int first, const std::set<int>& taken = {})
{
    for (int port = first; port < first + 200; ++port) {
        if (taken.count(port) != 0)
            continue;
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (free)
            return port;
    }
    return 0;
}

// A daemon in the foreground, its output in `log`, as the user `user` when one is given.
pid_t start_daemon(const std::vector<std::string>& arguments, const fs::path& log, const passwd* user = nullptr)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0)
        _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setsid();
    if (user != nullptr && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
        _exit(126);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Stops a daemon the test started: SIGTERM, then SIGKILL when it has not ended within
// ten seconds.
void stop_daemon(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int k = 0; k < 200; ++k) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// A scratch folder that other users (munge) can pass through, removed at the end.
struct OpenScratch {
    fs::path root;
    OpenScratch()
    {
        char name[] = "/tmp/runsweep-cluster-XXXXXX";
        if (mkdtemp(name) != nullptr) {
            root = name;
            chmod(name, 0755);
        }
    }
    ~OpenScratch()
    {
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
};

// ---- a single-node Slurm ----

class SlurmCluster : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a test cluster's slurmd starts jobs as their user, which needs root";
        std::string missing = first_missing({"munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "sinfo"});
        if (!missing.empty())
            GTEST_SKIP() << missing << " is not installed (Debian: apt-get install slurm-wlm munge)";
        if (getpwnam("munge") == nullptr)
            GTEST_SKIP() << "no munge user (Debian: apt-get install munge)";
        ASSERT_FALSE(scratch_.root.empty());
        // The same script the sweeps' guide gives to try a job array on one machine.
        const fs::path& root = scratch_.root;
        Shell started = shell("'" LOCAL_SLURM "' start '" + root.string() + "' 2>&1");
        ASSERT_EQ(started.status, 0) << started.output << read_file(root / "slurmctld.log")
                                     << read_file(root / "slurmd.log");
        started_ = true;
        setenv("SLURM_CONF", (root / "slurm.conf").c_str(), 1);
    }

    void TearDown() override
    {
        if (started_)
            shell("'" LOCAL_SLURM "' stop '" + scratch_.root.string() + "' 2>&1");
        unsetenv("SLURM_CONF");
    }

    OpenScratch scratch_;
    bool started_ = false;
};

bool job_gone(const std::string& job)
{
    return trimmed(shell("squeue -h -r -j " + job + " -o %i 2> /dev/null").output).empty();
}

// Submits the sbatch line runsweep prints, run in `folder`, and returns the job's id.
std::string submit(const fs::path& folder, const std::string& sbatch_line)
{
    EXPECT_EQ(sbatch_line.rfind("sbatch ", 0), 0u) << sbatch_line;
    Shell job = shell("cd '" + folder.string() + "' && sbatch --parsable " + trimmed(sbatch_line.substr(7)));
    EXPECT_EQ(job.status, 0) << job.output;
    return trimmed(job.output);
}

// Submits the line and waits until the job has left the queue (sbatch --wait looks
// only every few seconds).
void submit_and_wait(const fs::path& folder, const std::string& sbatch_line)
{
    std::string id = submit(folder, sbatch_line);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(wait_for([&] { return job_gone(id); }, 90)) << shell("squeue").output;
}

// 44 short runs.
const char ARRAY_PLAN[] = "{1,2.5} 1 1 20 {10,30} {spread 11}\n";

TEST_F(SlurmCluster, AJobArrayGivesTheLocalPoolsFolders)
{
    fs::path pool = folder_with_plan(ARRAY_PLAN);
    ASSERT_EQ(runsweep(pool, "outbreakfate plan out").status, 0);
    fs::path folder = folder_with_plan(ARRAY_PLAN);
    ToolRun slurm = runsweep(folder, "--slurm outbreakfate plan out --runs-per-task 4 --max-running 3 -- --job-name=array-test");
    ASSERT_EQ(slurm.status, 0) << slurm.errors;
    EXPECT_NE(slurm.output.find("--array=1-11%3 "), std::string::npos) << slurm.output;
    submit_and_wait(folder, slurm.output);
    ToolRun collected = runsweep(folder, "--collect out");
    EXPECT_EQ(collected.status, 0) << collected.errors;
    expect_same_tree(tree(folder / "out", "slurm"), tree(pool / "out"), "job array");
    // Eleven tasks ran, each its output in the sweep's slurm folder.
    int outputs = 0;
    for (const auto& entry : fs::directory_iterator(folder / "out/slurm"))
        outputs += entry.path().extension() == ".out" ? 1 : 0;
    EXPECT_EQ(outputs, 11);
}

// Runs of about a third of a second, so that tasks are seen running and pending.
const char SLOW_PLAN[] = "2 1 1 100000 400 {spread 12}\n";

// The run and process of an attempt going in `outdir`, if one is.
bool attempt_going(const fs::path& outdir, AttemptName& found)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(outdir, error))
        if (read_attempt_name(entry.path().filename().string(), found) && found.kind == "part")
            return true;
    return false;
}

TEST_F(SlurmCluster, CancelledAndStoppedTasksAreDoneByASecondSubmission)
{
    fs::path pool = folder_with_plan(SLOW_PLAN);
    ASSERT_EQ(runsweep(pool, "outbreakfate plan out").status, 0);
    std::map<std::string, std::string> reference = tree(pool / "out");

    fs::path folder = folder_with_plan(SLOW_PLAN);
    fs::path out = folder / "out";
    std::string options = "--slurm outbreakfate plan out --runs-per-task 2 --max-running 2";
    ToolRun slurm = runsweep(folder, options);
    ASSERT_EQ(slurm.status, 0) << slurm.errors;
    std::string id = submit(folder, slurm.output);
    ASSERT_FALSE(id.empty());

    // Once a task runs, it is stopped by SIGTERM, and the last task, still pending, is
    // cancelled.
    AttemptName running;
    ASSERT_TRUE(wait_for([&] { return attempt_going(out, running); }, 30, 2));
    EXPECT_EQ(running.host, host_name());
    ASSERT_EQ(kill(static_cast<pid_t>(running.pid), SIGTERM), 0);
    std::string pending = shell("squeue -h -r -j " + id + " -t PD -o %K").output;
    ASSERT_NE(("\n" + pending).find("\n6\n"), std::string::npos) << pending;
    ASSERT_EQ(shell("scancel " + id + "_6").status, 0);
    // Another running task is cancelled too: Slurm sends SIGTERM, then SIGKILL after
    // its grace time.
    std::string other = shell("squeue -h -r -j " + id + " -t R -o %K").output;
    other = other.substr(0, other.find('\n'));
    if (!other.empty()) {
        EXPECT_EQ(shell("scancel " + id + "_" + other).status, 0);
    }
    ASSERT_TRUE(wait_for([&] { return job_gone(id); }, 60)) << shell("squeue").output;

    // What is left: complete runs only, each as the local pool made it, and neither the
    // stopped run nor the cancelled task's.
    std::vector<std::string> missing;
    for (int run = 1; run <= 12; ++run) {
        std::string name = run_name(run, 12);
        if (!fs::exists(out / name))
            missing.push_back(name);
    }
    std::set<std::string> expected_missing{running.run, run_name(11, 12), run_name(12, 12)};
    for (const std::string& name : expected_missing)
        EXPECT_FALSE(fs::exists(out / name)) << name;
    for (const auto& [name, bytes] : tree(out, "slurm")) {
        EXPECT_NE(name[0], '.') << name;
        EXPECT_EQ(name.find("failed"), std::string::npos) << name;
        if (name.size() > 4 && name[4] == '/') {
            EXPECT_TRUE(bytes == reference[name]) << name;
        }
    }
    EXPECT_EQ(runsweep(folder, "--collect out").status, 1);

    // Submitted again, only the tasks with runs left go, and the sweep is whole.
    std::vector<std::size_t> todo;
    for (const std::string& name : missing)
        todo.push_back(static_cast<std::size_t>(std::stoi(name) - 1));
    ToolRun again = runsweep(folder, options);
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(again.output.find("--array=" + array_ranges(tasks_to_do(todo, 2)) + "%2 "), std::string::npos)
        << again.output;
    submit_and_wait(folder, again.output);
    ToolRun collected = runsweep(folder, "--collect out");
    EXPECT_EQ(collected.status, 0) << collected.errors;
    expect_same_tree(tree(out, "slurm"), reference, "after the second submission");
}

// ---- GNU parallel over ssh ----

class SshLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The daemon is looked for on PATH like the rest (root's PATH holds /usr/sbin), so
        // that a PATH without the optional packages skips the test.
        std::string missing = first_missing({"sshd", "ssh", "ssh-keygen", "parallel"});
        if (!missing.empty())
            GTEST_SKIP() << missing << " is not installed, or not on PATH (Debian: apt-get install openssh-server "
                                       "parallel; sshd lies in /usr/sbin)";
        // sshd must be started by its whole path.
        std::string sshd = trimmed(shell("command -v sshd").output);
        ASSERT_FALSE(scratch_.root.empty());
        const fs::path& root = scratch_.root;
        chmod(root.c_str(), 0700);
        // sshd, run as root, insists on its privilege separation folder.
        if (geteuid() == 0 && !fs::exists("/run/sshd"))
            mkdir("/run/sshd", 0755);
        for (const char* key : {"host_key", "login_key"})
            ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N '' -f '" + (root / key).string() + "' > /dev/null").c_str()),
                      0);
        fs::copy_file(root / "login_key.pub", root / "authorized_keys");
        int port = free_port(16822);
        write_text(root / "sshd_config", "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\n"
                                         "HostKey " + (root / "host_key").string() + "\n"
                                         "AuthorizedKeysFile " + (root / "authorized_keys").string() + "\n"
                                         "PidFile " + (root / "sshd.pid").string() + "\n"
                                         "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                         "PubkeyAuthentication yes\nPermitRootLogin prohibit-password\n"
                                         "UsePAM no\nStrictModes no\n");
        sshd_ = start_daemon({sshd, "-D", "-e", "-f", (root / "sshd_config").string()}, root / "sshd.log");
        ssh_ = "ssh -F /dev/null -p " + std::to_string(port) + " -i " + (root / "login_key").string() +
               " -o UserKnownHostsFile=" + (root / "known_hosts").string() +
               " -o StrictHostKeyChecking=no -o BatchMode=yes -o LogLevel=ERROR";
        const passwd* user = getpwuid(geteuid());
        ASSERT_NE(user, nullptr);
        login_ = std::string(user->pw_name) + "@127.0.0.1";
        ASSERT_TRUE(wait_for([&] { return shell(ssh_ + " " + login_ + " true 2> /dev/null").status == 0; }, 20))
            << read_file(root / "sshd.log");
    }

    void TearDown() override { stop_daemon(sshd_); }

    OpenScratch scratch_;
    pid_t sshd_ = 0;
    std::string ssh_, login_;
};

TEST_F(SshLogin, ListedCommandsOverSshGiveTheLocalPoolsFolders)
{
    const char plan[] = "{1,2.5} 1 1 20 {10,30} {spread 6}\n";
    fs::path pool = folder_with_plan(plan);
    ASSERT_EQ(runsweep(pool, "outbreakfate plan out").status, 0);
    fs::path folder = folder_with_plan(plan);
    ToolRun list = runsweep(folder, "--list outbreakfate plan out");
    ASSERT_EQ(list.status, 0) << list.errors;
    write_text(folder / "commands.txt", list.output);
    Shell spread = shell("cd '" + folder.string() + "' && parallel --will-cite --ssh '" + ssh_ + "' --sshlogin " +
                         login_ + " --jobs 4 < commands.txt 2>&1");
    ASSERT_EQ(spread.status, 0) << spread.output << read_file(scratch_.root / "sshd.log");
    ToolRun collected = runsweep(folder, "--collect out");
    EXPECT_EQ(collected.status, 0) << collected.errors;
    expect_same_tree(tree(folder / "out"), tree(pool / "out"), "over ssh");
}

} // namespace
