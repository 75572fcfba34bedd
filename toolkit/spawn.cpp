#include "spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

// In the child: the streams and the folder set up, then the program; 127 if any fails.
[[noreturn]] void become(const Spawn& spawn, int input, int output, int errors)
{
    int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0 || dup2(input >= 0 ? input : nothing, 0) < 0 || dup2(output >= 0 ? output : nothing, 1) < 0 ||
        (errors >= 0 && dup2(errors, 2) < 0) || (errors < 0 && spawn.quiet && dup2(nothing, 2) < 0) ||
        (spawn.folder >= 0 && fchdir(spawn.folder) != 0))
        _exit(127);
    // Each handed file moves out of the way first, so that none is closed by another's
    // dup2; the copy made by dup2 stays open across exec.
    std::vector<int> moved;
    for (int descriptor : spawn.descriptors)
        moved.push_back(fcntl(descriptor, F_DUPFD_CLOEXEC, 10));
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (moved[i] < 0 || dup2(moved[i], 3 + static_cast<int>(i)) < 0)
            _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(spawn.program.c_str()));
    for (const std::string& argument : spawn.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(spawn.program.c_str(), argv.data());
    _exit(127);
}

bool write_all(int to, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t put = write(to, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Reads the child's standard output and standard error (either may be -1) to their
// ends, taking from whichever has bytes, so that a child that fills one while the other
// is waited on never stalls.
void read_all(int output, std::string* output_bytes, int errors, std::string* error_bytes)
{
    char buffer[65536];
    pollfd ends[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
    std::string* into[2] = {output_bytes, error_bytes};
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                ends[i].fd = -1;
            else
                into[i]->append(buffer, static_cast<std::size_t>(got));
        }
    }
}

bool executable(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

int spawn_and_wait(const Spawn& spawn)
{
    // The input is written whole before the output is read: the tools either hand a
    // child its input or take what it writes.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((spawn.input && pipe2(in, O_CLOEXEC) != 0) || (spawn.output && pipe2(out, O_CLOEXEC) != 0) ||
        (spawn.errors && pipe2(err, O_CLOEXEC) != 0)) {
        int error = errno;
        for (int end : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (end >= 0)
                close(end);
        errno = error;
        return -1;
    }
    pid_t child = fork();
    if (child == 0)
        become(spawn, in[0], out[1], err[1]);
    int error = errno;
    for (int end : {in[0], out[1], err[1]})
        if (end >= 0)
            close(end);
    if (child < 0) {
        for (int end : {in[1], out[0], err[0]})
            if (end >= 0)
                close(end);
        errno = error;
        return -1;
    }
    bool written = true;
    if (spawn.input) {
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        written = write_all(in[1], *spawn.input);
        close(in[1]);
        sigaction(SIGPIPE, &previous, nullptr);
    }
    if (spawn.output)
        spawn.output->clear();
    if (spawn.errors)
        spawn.errors->clear();
    read_all(out[0], spawn.output, err[0], spawn.errors);
    for (int end : {out[0], err[0]})
        if (end >= 0)
            close(end);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A script the child did not take whole is a failure even where it exited 0.
    return written || code != 0 ? code : 1;
}

std::string own_folder()
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "";
    std::string own(self, static_cast<std::size_t>(length));
    return own.substr(0, own.rfind('/') + 1);
}

std::string find_on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(from, end - from);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (executable(candidate))
            return candidate;
        from = end + 1;
    }
    return "";
}

std::string find_program(const std::string& name)
{
    // The suite's programs lie beside its tools, in the build folder as in an installation.
    std::string folder = own_folder();
    if (!folder.empty() && executable(folder + name))
        return folder + name;
    return find_on_path(name);
}
