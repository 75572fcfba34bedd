#include "run_transaction.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data_file.h"
#include "failure.h"
#include "program_table.h"
#include "progress.h"
#include "record.h"

namespace {

// A temporary file is ".NAME.run-PID": hidden, unique to the run, never ending in ".dat".
constexpr const char* TEMPORARY_MARK = ".run-";
// While the files take their names, the file each one replaces is kept as ".NAME.kept-PID".
constexpr const char* KEPT_MARK = ".kept-";
constexpr int MAX_RUN_FILES = 8;
constexpr int MAX_LINK_HOPS = 40;
constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// What stood at a file's name before the run's file took it.
enum class Earlier {
    nothing,  // no file: putting it back removes the run's file
    kept,     // the earlier file, as a second link under the kept name
    unknown,  // a file that could not be kept (no hard links here): the run's file stays
};

// A file written under a temporary name, waiting for the end of the run.
struct PendingFile {
    char temporary[PATH_MAX];
    char destination[PATH_MAX]; // the name, or the file a symbolic link of that name leads to
    const char* name;
    char kept[PATH_MAX];        // the earlier file's second name while the run's files take theirs
    Earlier earlier;
};

// What the signal handler must reach. An entry is complete before the count includes it.
PendingFile pending[MAX_RUN_FILES];
volatile std::sig_atomic_t pending_count = 0;
// The names open_report checks before the first file, as expect_run_file gave them.
const char* expected[MAX_RUN_FILES];
int expected_count = 0;
int folder_lock = -1;
bool run_files_started = false;
bool answers_checked_only = false;

// Async-signal-safe: unlink only. A kept earlier file is only its second name.
void remove_temporaries()
{
    for (int i = 0; i < pending_count; ++i) {
        unlink(pending[i].temporary);
        if (pending[i].earlier == Earlier::kept)
            unlink(pending[i].kept);
    }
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

// Does away with the run's pending files by `settle` (removing or renaming them) with the
// handled signals held, so that no handler sees them half settled, and then forgets them.
void settle_run_files(void (*settle)())
{
    sigset_t handled, previous;
    handled_signals(handled);
    sigprocmask(SIG_BLOCK, &handled, &previous);
    settle();
    pending_count = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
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

bool is_marked_name(const char* name, const char* mark_text)
{
    if (name[0] != '.')
        return false;
    const char* mark = std::strstr(name, mark_text);
    if (mark == nullptr || mark == name)
        return false;
    const char* digits = mark + std::strlen(mark_text);
    if (*digits == '\0')
        return false;
    for (const char* c = digits; *c != '\0'; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// A run that was killed while its files took their names leaves kept files too. Only a
// run that holds the folder can know that no other run is writing there.
void remove_stale_temporaries()
{
    DIR* folder = opendir(".");
    if (folder == nullptr)
        return;
    while (dirent* entry = readdir(folder)) {
        struct stat status {};
        bool marked = is_marked_name(entry->d_name, TEMPORARY_MARK) || is_marked_name(entry->d_name, KEPT_MARK);
        if (marked && lstat(entry->d_name, &status) == 0 && S_ISREG(status.st_mode))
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

// A run that cannot complete removes its temporary files; the failure exits call this.
void discard_run_files()
{
    settle_run_files(remove_temporaries);
}

void start_run_files()
{
    // A check ends where the run's files would begin: every answer has been read and
    // every refusal made by now, and nothing is touched. Its notes are not written.
    if (answers_checked_only)
        std::exit(0);
    if (run_files_started)
        return;
    run_files_started = true;
#ifdef SIGXFSZ
    // A write past the file-size limit must fail with an error we can report, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    set_failure_cleanup(discard_run_files);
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


// A second link to the file that stands at the entry's name now, so that it can be put
// back if another file of the run cannot take its name.
void keep_earlier_file(PendingFile& entry)
{
    entry.earlier = Earlier::unknown;
    if (entry.kept[0] == '\0')
        return;
    int linked = link(entry.destination, entry.kept);
    if (linked != 0 && errno == EEXIST && unlink(entry.kept) == 0)
        linked = link(entry.destination, entry.kept);
    if (linked == 0)
        entry.earlier = Earlier::kept;
    else if (errno == ENOENT)
        entry.earlier = Earlier::nothing;
}

// Undoes the rename of an entry that took its name: the earlier file takes it back, or
// the name is free again when there was none.
void put_back_earlier_file(PendingFile& entry)
{
    if (entry.earlier == Earlier::kept)
        // Gone with the rename; if that fails, the kept name is the earlier file's only
        // one, and the cleanup leaves it.
        entry.earlier = rename(entry.kept, entry.destination) == 0 ? Earlier::nothing : Earlier::unknown;
    else if (entry.earlier == Earlier::nothing)
        unlink(entry.destination);
}

// The order in which the files take their names: the report last, so that a folder with
// a new report holds every new file.
int renaming_order(int (&order)[MAX_RUN_FILES])
{
    int count = 0;
    for (int i = 0; i < pending_count; ++i)
        if (std::strcmp(pending[i].name, REPORT_FILE.name) != 0)
            order[count++] = i;
    for (int i = 0; i < pending_count; ++i)
        if (std::strcmp(pending[i].name, REPORT_FILE.name) == 0)
            order[count++] = i;
    return count;
}

// Every file takes its name, or none does: when a rename fails, the files renamed before
// it are put back as they were and the run ends naming the file that failed.
void rename_all_into_place()
{
    int order[MAX_RUN_FILES];
    int count = renaming_order(order);
    for (int k = 0; k < count; ++k)
        keep_earlier_file(pending[order[k]]);
    for (int k = 0; k < count; ++k) {
        PendingFile& entry = pending[order[k]];
        if (rename(entry.temporary, entry.destination) == 0)
            continue;
        int error = errno;
        for (int back = k - 1; back >= 0; --back)
            put_back_earlier_file(pending[order[back]]);
        file_failed("write", entry.name, error);
    }
    for (int k = 0; k < count; ++k)
        if (pending[order[k]].earlier == Earlier::kept)
            unlink(pending[order[k]].kept);
}

} // namespace

DataFile open_file(const char* name)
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
        return DataFile(name, direct);
    }

    if (pending_count == MAX_RUN_FILES)
        file_failed("create", name, EMFILE);
    PendingFile& entry = pending[pending_count];
    std::size_t folder = folder_length(destination);
    int length = std::snprintf(entry.temporary, sizeof entry.temporary, "%.*s.%s%s%ld", static_cast<int>(folder),
                               destination, destination + folder, TEMPORARY_MARK, static_cast<long>(getpid()));
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof entry.temporary)
        file_failed("create", name, ENAMETOOLONG);
    // Too long a kept name only means that the earlier file cannot be put back.
    length = std::snprintf(entry.kept, sizeof entry.kept, "%.*s.%s%s%ld", static_cast<int>(folder), destination,
                           destination + folder, KEPT_MARK, static_cast<long>(getpid()));
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof entry.kept)
        entry.kept[0] = '\0';
    copy_path(entry.destination, destination);
    entry.name = name;
    entry.earlier = Earlier::nothing;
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
    return DataFile(name, descriptor);
}

void check_answers_only()
{
    answers_checked_only = true;
}

void expect_run_file(const char* name)
{
    if (expected_count == MAX_RUN_FILES)
        file_failed("create", name, EMFILE);
    expected[expected_count++] = name;
}

DataFile open_report(const Program& program)
{
    // Every file the run will write is checked before the first one is created, so a
    // name that cannot be written ends the run before the simulation, not after it.
    start_run_files();
    for (int i = 0; i < expected_count; ++i) {
        Destination checked;
        check_destination(expected[i], checked);
    }
    DataFile report = open_file(REPORT_FILE);
    write_to(report, "%s\n", program.title);
    if (program.subtitle != nullptr)
        write_to(report, "%s\n", program.subtitle);
    write_to(report, "\n");
    return report;
}

namespace {

// The run record, written when the dialogue came to its end: a file of the run like the
// others, so that it takes its name with them, listing the files written before it.
void write_record_file()
{
    if (!record_complete())
        return;
    RecordedFile files[MAX_RUN_FILES];
    std::size_t count = 0;
    for (int i = 0; i < pending_count; ++i) {
        struct stat status {};
        if (stat(pending[i].temporary, &status) != 0)
            file_failed("write", pending[i].name, errno);
        files[count++] = RecordedFile{pending[i].name, static_cast<long long>(status.st_size)};
    }
    DataFile record = open_file(RUN_RECORD_FILE);
    write_run_record(record, {files, count});
    close_file(record);
}

} // namespace

int end_run()
{
    progress_clear();
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        file_failed("write", "standard output", errno);
    write_record_file();
    // From the first rename to the last an interruption would leave a mixed folder.
    settle_run_files(rename_all_into_place);
    if (folder_lock >= 0) {
        close(folder_lock);
        folder_lock = -1;
    }
    release_notes();
    return 0;
}
