#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "failure.h"
#include "format.h"
#include "program.h"
#include "progress.h"

namespace {

constexpr const char* REPORT_NAME = "datax.dat";
// A temporary file is ".NAME.run-PID": hidden, unique to the run, never ending in ".dat".
constexpr const char* TEMPORARY_MARK = ".run-";
constexpr int MAX_RUN_FILES = 8;
constexpr int MAX_LINK_HOPS = 40;
constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A file written under a temporary name, waiting for the end of the run.
struct PendingFile {
    char temporary[PATH_MAX];
    char destination[PATH_MAX]; // the name, or the file a symbolic link of that name leads to
    const char* name;
};

// What the signal handler must reach. An entry is complete before the count includes it.
PendingFile pending[MAX_RUN_FILES];
volatile std::sig_atomic_t pending_count = 0;
int folder_lock = -1;
bool run_files_started = false;

// Async-signal-safe: unlink only.
void remove_temporaries()
{
    for (int i = 0; i < pending_count; ++i)
        unlink(pending[i].temporary);
}

// An interrupted run removes its temporary files and then dies by the same signal, so
// that its caller sees what stopped it.
extern "C" void on_fatal_signal(int signal_number)
{
    remove_temporaries();
    progress_clear();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void handled_signals(sigset_t& set)
{
    sigemptyset(&set);
    for (int s : HANDLED_SIGNALS)
        sigaddset(&set, s);
}

void install_signal_cleanup()
{
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    handled_signals(action.sa_mask);
    for (int s : HANDLED_SIGNALS) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        // A signal the caller chose to ignore stays ignored.
        if (previous.sa_handler != SIG_IGN)
            sigaction(s, &action, nullptr);
    }
}

bool is_temporary_name(const char* name)
{
    if (name[0] != '.')
        return false;
    const char* mark = std::strstr(name, TEMPORARY_MARK);
    if (mark == nullptr || mark == name)
        return false;
    const char* digits = mark + std::strlen(TEMPORARY_MARK);
    if (*digits == '\0')
        return false;
    for (const char* c = digits; *c != '\0'; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// Only a run that holds the folder can know that no other run is writing there.
void remove_stale_temporaries()
{
    DIR* folder = opendir(".");
    if (folder == nullptr)
        return;
    while (dirent* entry = readdir(folder)) {
        struct stat status {};
        if (is_temporary_name(entry->d_name) && lstat(entry->d_name, &status) == 0 && S_ISREG(status.st_mode))
            unlink(entry->d_name);
    }
    closedir(folder);
}

// The lock is held from the first file to the last rename, and released when the run
// ends. Only "would block" means that another run holds the folder; a file system that
// cannot lock a folder lets the run go on without the lock.
void lock_folder()
{
    int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) {
        folder_lock = folder;
        remove_stale_temporaries();
        return;
    }
    int error = errno;
    close(folder);
    if (error == EWOULDBLOCK) {
        char where[PATH_MAX];
        if (getcwd(where, sizeof where) == nullptr)
            std::snprintf(where, sizeof where, ".");
        fail(EXIT_FILE_FAILED, "the folder %s is in use by another run", where);
    }
}

void start_run_files()
{
    if (run_files_started)
        return;
    run_files_started = true;
#ifdef SIGXFSZ
    // A write past the file-size limit must fail with an error we can report, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    lock_folder();
    install_signal_cleanup();
}

bool copy_path(char (&to)[PATH_MAX], const char* from)
{
    std::size_t length = std::strlen(from);
    if (length >= PATH_MAX)
        return false;
    std::memcpy(to, from, length + 1);
    return true;
}

// The folder part of a path, with its closing '/', or "" for a plain name.
std::size_t folder_length(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

// Follows symbolic links from `name` to the file they lead to, which need not exist yet.
// Returns 0, or the errno value that opening `name` would give.
int resolve_destination(const char* name, char (&destination)[PATH_MAX])
{
    if (!copy_path(destination, name))
        return ENAMETOOLONG;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat status {};
        if (lstat(destination, &status) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode))
            return 0;
        char target[PATH_MAX];
        ssize_t length = readlink(destination, target, sizeof target - 1);
        if (length < 0)
            return errno;
        target[length] = '\0';
        if (target[0] == '/') {
            if (!copy_path(destination, target))
                return ENAMETOOLONG;
            continue;
        }
        std::size_t folder = folder_length(destination);
        if (folder + static_cast<std::size_t>(length) >= PATH_MAX)
            return ENAMETOOLONG;
        std::memcpy(destination + folder, target, static_cast<std::size_t>(length) + 1);
    }
    return ELOOP;
}

void write_all(DataFile& file, const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t written = write(file.descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            file_failed("write", file.name, errno);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void flush_buffer(DataFile& file)
{
    write_all(file, file.buffer, file.used);
    file.used = 0;
}

// Where a result file goes and what stands there now.
struct Destination {
    char path[PATH_MAX];
    struct stat status;
    bool exists;
};

// The checks today's open makes on a name, made before any temporary file: a name that
// cannot be written (a folder of that name, a file without write permission) ends the
// run naming it.
void check_destination(const char* name, Destination& destination)
{
    if (int error = resolve_destination(name, destination.path))
        file_failed("create", name, error);
    destination.exists = stat(destination.path, &destination.status) == 0;
    if (destination.exists && S_ISDIR(destination.status.st_mode))
        file_failed("create", name, EISDIR);
    if (destination.exists && S_ISREG(destination.status.st_mode)) {
        int probe = open(destination.path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            file_failed("create", name, errno);
        close(probe);
    }
}

DataFile open_named(const char* name)
{
    start_run_files();
    Destination checked;
    check_destination(name, checked);
    const char* destination = checked.path;
    const struct stat& status = checked.status;
    bool exists = checked.exists;
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe cannot be replaced: it is written directly.
        int direct = open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (direct < 0)
            file_failed("create", name, errno);
        return DataFile{name, direct, 0, {}, nullptr, false, {}};
    }

    if (pending_count == MAX_RUN_FILES)
        file_failed("create", name, EMFILE);
    PendingFile& entry = pending[pending_count];
    std::size_t folder = folder_length(destination);
    int length = std::snprintf(entry.temporary, sizeof entry.temporary, "%.*s.%s%s%ld", static_cast<int>(folder),
                               destination, destination + folder, TEMPORARY_MARK, static_cast<long>(getpid()));
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof entry.temporary)
        file_failed("create", name, ENAMETOOLONG);
    copy_path(entry.destination, destination);
    entry.name = name;
    // Counted before it exists, so that a signal from here on removes it.
    pending_count = pending_count + 1;
    mode_t mode = exists ? (status.st_mode & 07777) : 0666;
    int descriptor = open(entry.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0 && errno == EEXIST && unlink(entry.temporary) == 0)
        descriptor = open(entry.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0)
        file_failed("create", name, errno);
    if (exists) {
        // The replaced file keeps its permissions, as a file truncated in place would.
        fchmod(descriptor, status.st_mode & 07777);
        if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
            // Only a privileged run can hand the file to its earlier owner.
        }
    }
    return DataFile{name, descriptor, 0, {}, nullptr, false, {}};
}

// Room for any one line the programs write; a longer item is written unbuffered.
constexpr std::size_t LINE_ROOM = 512;

// Makes room for one line, writing out what is buffered when the buffer is nearly full.
char* line_room(DataFile& file)
{
    if (FILE_BUFFER_BYTES - file.used < LINE_ROOM)
        flush_buffer(file);
    return file.buffer + file.used;
}

// Takes in the `length` bytes just formatted at the buffer's end, or, when they did not
// fit, hands the item back to be written on its own.
bool took_line(DataFile& file, int length)
{
    if (length < 0)
        file_failed("write", file.name, errno);
    if (static_cast<std::size_t>(length) >= LINE_ROOM)
        return false;
    file.used += static_cast<std::size_t>(length);
    return true;
}

// The file's format, split when it changes.
void use_format(DataFile& file, const char* format)
{
    if (file.line_format != format) {
        file.line_format = format;
        file.line_split = read_line_format(format, file.line);
    }
}

void write_args(DataFile& file, const char* format, std::va_list args)
{
    use_format(file, format);
    std::va_list attempt;
    va_copy(attempt, args);
    int length = file.line_split ? write_line(line_room(file), LINE_ROOM, file.line, attempt)
                                 : format_text(line_room(file), LINE_ROOM, format, attempt);
    va_end(attempt);
    if (took_line(file, length))
        return;
    // One item longer than the room of a line goes straight to the file.
    flush_buffer(file);
    if (vdprintf(file.descriptor, format, args) < 0)
        file_failed("write", file.name, errno);
}

void rename_into_place(const PendingFile& entry)
{
    if (rename(entry.temporary, entry.destination) != 0)
        file_failed("write", entry.name, errno);
}

} // namespace

DataFile open_file(const char* name)
{
    return open_named(name);
}

void write_to(DataFile& file, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    write_args(file, format, args);
    va_end(args);
}

void close_file(DataFile& file)
{
    flush_buffer(file);
    int descriptor = file.descriptor;
    file.descriptor = -1;
    if (close(descriptor) != 0)
        file_failed("write", file.name, errno);
}

DataFile open_report(const char* title)
{
    // Every file the run will write is checked before the first one is created, so a
    // name that cannot be written ends the run before the simulation, not after it.
    start_run_files();
    for (const ResultFile& file : program_files()) {
        Destination checked;
        check_destination(file.name, checked);
    }
    DataFile report = open_named(REPORT_NAME);
    write_to(report, "%s", title);
    return report;
}

void path_first_line(DataFile& path, std::int32_t size)
{
    write_to(path, "%5.3f\t %10d\n", 0.0, size);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename Size>
void jump_lines(DataFile& path, const char* format, double time, Size before, Size after)
{
    use_format(path, format);
    char* room = line_room(path);
    int length = path.line_split && is_jump_format(path.line, std::is_floating_point_v<Size>)
                     ? write_jump_lines(room, LINE_ROOM, path.line, time, before, after)
                     : format_jump_lines(room, LINE_ROOM, format, time, before, after);
    if (took_line(path, length))
        return;
    write_to(path, format, time, before);
    write_to(path, format, time, after);
}

void path_jump_lines(DataFile& path, const char* format, double time, std::int32_t before,
                     std::int32_t after)
{
    jump_lines(path, format, time, before, after);
}

void path_jump_lines(DataFile& path, const char* format, double time, double before, double after)
{
    jump_lines(path, format, time, before, after);
}
#pragma GCC diagnostic pop

int end_run()
{
    progress_clear();
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        file_failed("write", "standard output", errno);
    // From the first rename to the last an interruption would leave a mixed folder.
    sigset_t handled, previous;
    handled_signals(handled);
    sigprocmask(SIG_BLOCK, &handled, &previous);
    for (int i = 0; i < pending_count; ++i)
        if (std::strcmp(pending[i].name, REPORT_NAME) != 0)
            rename_into_place(pending[i]);
    for (int i = 0; i < pending_count; ++i)
        if (std::strcmp(pending[i].name, REPORT_NAME) == 0)
            rename_into_place(pending[i]);
    pending_count = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (folder_lock >= 0) {
        close(folder_lock);
        folder_lock = -1;
    }
    return 0;
}

void discard_run_files()
{
    sigset_t handled, previous;
    handled_signals(handled);
    sigprocmask(SIG_BLOCK, &handled, &previous);
    remove_temporaries();
    pending_count = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
