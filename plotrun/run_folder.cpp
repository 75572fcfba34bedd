#include "run_folder.h"

#include "regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "spawn.h"

Problem open_folder(const std::string& path, Folder& folder)
{
    folder.shown = path == "." ? "" : (path.back() == '/' ? path : path + "/");
    // O_DIRECTORY refuses a plain file of that name, and O_CLOEXEC keeps the descriptor out of the
    // programs started later. It stays open on return because the lock taken below ends when it is
    // closed.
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
    return find_on_path("gnuplot");
}

bool run_gnuplot(const std::string& gnuplot, const Folder& folder, const std::string& script, const int outputs[2])
{
    // gnuplot reads the script from its standard input and writes the pictures into the
    // two files it is handed; its own output is not wanted.
    return spawn_and_wait({gnuplot, {}, folder.descriptor, &script, nullptr, false, {outputs[0], outputs[1]}}) == 0;
}
