/*
 * Names attempt folders by run, kind, host and process id, and reads those names back to tell
 * whose folder one is and whether it may go. Renames do the claiming: take_name puts a folder in
 * its place or reports the place taken, and discard renames a folder to a drop before deleting it.
 * remove_abandoned_attempts looks through a folder for attempts whose process is gone or that are
 * too old, and hands them to discard.
 */
#include "attempt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "failure.h"

namespace fs = std::filesystem;

namespace {

bool all_digits(const std::string& text)
{
    // At most nine digits keep the value within a 32-bit pid_t and atol clear of overflow.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Whether process `pid` of this host is still there; one that cannot be asked (another
// user's) counts as there.
bool process_alive(long pid)
{
    // Signal 0 delivers nothing and only checks that the process exists.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

std::string attempt_name(const AttemptName& name)
{
    return "." + name.run + "." + name.kind + "." + name.host + "." + std::to_string(name.pid);
}

// The run and the kind end at the first dots and the pid starts after the last, so the host may
// hold dots but the run may not: ".r12.part.node1.lab.4711" gives host node1.lab and pid 4711.
// `name` is set only on success.
bool read_attempt_name(const std::string& folder, AttemptName& name)
{
    if (folder.size() < 2 || folder[0] != '.')
        return false;
    std::size_t run_end = folder.find('.', 1);
    if (run_end == std::string::npos || run_end == 1)
        return false;
    std::size_t kind_end = folder.find('.', run_end + 1);
    std::size_t pid_at = folder.rfind('.');
    if (kind_end == std::string::npos || pid_at <= kind_end + 1)
        return false;
    std::string kind = folder.substr(run_end + 1, kind_end - run_end - 1);
    std::string pid = folder.substr(pid_at + 1);
    if ((kind != "part" && kind != "drop") || !all_digits(pid))
        return false;
    name.run = folder.substr(1, run_end - 1);
    name.kind = kind;
    name.host = folder.substr(kind_end + 1, pid_at - kind_end - 1);
    name.pid = std::atol(pid.c_str());
    return true;
}

const std::string& host_name()
{
    static const std::string name = [] {
        char text[256] = {};
        if (gethostname(text, sizeof text - 1) != 0 || text[0] == '\0')
            return std::string("localhost");
        std::string host = text;
        // A host name holds no "/", but the folder name must not, whatever the system says.
        for (char& c : host)
            if (c == '/')
                c = '_';
        return host;
    }();
    return name;
}

AttemptName own_attempt(const std::string& run, const char* kind)
{
    return {run, kind, host_name(), static_cast<long>(getpid())};
}

Taken take_name(const fs::path& from, const fs::path& to, bool no_replace)
{
    if (no_replace) {
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return Taken::taken;
        if (errno == EEXIST)
            return Taken::present;
        // NFS and some other file systems refuse the flag: the plain rename below.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            file_failed("rename into", to.c_str(), errno);
    }
    // A folder renamed onto an empty folder replaces it; one with contents is refused with EEXIST
    // or ENOTEMPTY.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return Taken::taken;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return Taken::present;
    file_failed("rename into", to.c_str(), errno);
}

void discard(const fs::path& folder)
{
    // The drop folder keeps the run's name, so that a drop left by a process killed
    // midway is recognised and removed like any abandoned attempt.
    std::string run = folder.filename().string();
    AttemptName name;
    if (read_attempt_name(run, name))
        run = name.run;
    fs::path drop = folder.parent_path() / attempt_name(own_attempt(run, "drop"));
    // When several processes discard the same folder, one rename succeeds and the others get
    // ENOENT.
    if (std::rename(folder.c_str(), drop.c_str()) != 0) {
        if (errno == ENOENT)
            return; // gone already, or taken out by another process first
        file_failed("rename", folder.c_str(), errno);
    }
    std::error_code error;
    fs::remove_all(drop, error);
    if (error)
        file_failed("remove", drop.c_str(), error.value());
}

int remove_abandoned_attempts(const fs::path& folder, std::time_t now)
{
    // Collected first, because discard renames and deletes entries of the very folder being
    // iterated.
    std::vector<fs::path> abandoned;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        AttemptName name;
        if (!read_attempt_name(entry.path().filename().string(), name))
            continue;
        // lstat does not follow links, so a symbolic link bearing an attempt's name is left alone.
        struct stat status {};
        if (lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        // A pid says nothing about a process on another host, so those folders are judged by age
        // alone.
        bool own_host = name.host == host_name();
        bool gone = own_host && name.pid != static_cast<long>(getpid()) && !process_alive(name.pid);
        bool old = now - status.st_mtime > ABANDONED_AFTER_SECONDS;
        if (gone || old)
            abandoned.push_back(entry.path());
    }
    for (const fs::path& path : abandoned)
        discard(path);
    return static_cast<int>(abandoned.size());
}
