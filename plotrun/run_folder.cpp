#include "run_folder.h"

#include "regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

Problem open_folder(const std::string& path, Folder& folder)
{
    folder.shown = path == "." ? "" : (path.back() == '/' ? path : path + "/");
    folder.descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.descriptor < 0)
        return {2, "cannot open the folder " + path + ": " + std::strerror(errno)};
    // Only "would block" means that a run is writing; a file system without locks
    // (some network file systems) gives other errors, and plotrun goes on.
    if (flock(folder.descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return {1, "a run is still writing in the folder " + path + "; draw it when the run has ended"};
    return {};
}

Problem read_folder_file(const Folder& folder, const char* name, std::string& text, bool& missing)
{
    // A result file of numbers may be long; the record, the report and the sweep's
    // tables are small.
    std::string file = name;
    bool data = file.size() > 4 && file.compare(file.size() - 4, 4, ".dat") == 0 && file != "datax.dat";
    std::size_t limit = data ? DATA_FILE_LIMIT : SMALL_FILE_LIMIT;
    FileRead read = read_regular_file(folder.descriptor, file, limit, text);
    missing = read.outcome == FileOutcome::missing;
    if (read.outcome != FileOutcome::read)
        return {2, folder.shown + name + ": " + file_read_problem(read, limit)};
    return {};
}

std::string find_gnuplot()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(from, end - from);
        std::string candidate = (folder.empty() ? "." : folder) + "/gnuplot";
        struct stat status;
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = end + 1;
    }
    return "";
}

bool run_gnuplot(const std::string& gnuplot, const Folder& folder, const std::string& script, const int outputs[2])
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return false;
    }
    if (child == 0) {
        // gnuplot reads the script from its standard input and writes the pictures into
        // the folder; no shell is involved.
        int quiet = open("/dev/null", O_WRONLY);
        if (fchdir(folder.descriptor) != 0 || dup2(pipe_ends[0], 0) < 0 || quiet < 0 || dup2(quiet, 1) < 0)
            _exit(127);
        // The pictures' files as descriptors 3 and 4 (dup2 leaves them open across exec).
        int first = fcntl(outputs[0], F_DUPFD_CLOEXEC, 10);
        int second = fcntl(outputs[1], F_DUPFD_CLOEXEC, 10);
        if (first < 0 || second < 0 || dup2(first, 3) < 0 || dup2(second, 4) < 0)
            _exit(127);
        char* arguments[] = {const_cast<char*>("gnuplot"), nullptr};
        execv(gnuplot.c_str(), arguments);
        _exit(127);
    }
    close(pipe_ends[0]);
    // A gnuplot that stops reading early must not kill plotrun with SIGPIPE.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    bool written = true;
    for (std::size_t done = 0; done < script.size();) {
        ssize_t put = write(pipe_ends[1], script.data() + done, script.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    close(pipe_ends[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The output of `program argument`, run with nothing on its standard input; false when
// it cannot run or does not end with status 0.
bool output_of(const std::string& program, const char* argument, std::string& output)
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return false;
    }
    if (child == 0) {
        int nothing = open("/dev/null", O_RDWR);
        if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(pipe_ends[1], 1) < 0 || dup2(nothing, 2) < 0)
            _exit(127);
        char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
        execv(program.c_str(), arguments);
        _exit(127);
    }
    close(pipe_ends[1]);
    output.clear();
    char buffer[4096];
    while (true) {
        ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool executable(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

bool describe_program(const std::string& name, std::string& json)
{
    // The suite's programs lie beside plotrun, in the build folder as in an installation.
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string own(self, static_cast<std::size_t>(length));
        std::string beside = own.substr(0, own.rfind('/') + 1) + name;
        if (executable(beside))
            return output_of(beside, "--describe", json);
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(from, end - from);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (executable(candidate))
            return output_of(candidate, "--describe", json);
        from = end + 1;
    }
    return false;
}
