/*
 * Reads a whole file into memory under a size limit, and words the reason when that fails. The
 * file is opened first and examined through its descriptor, so the kind and size checked belong to
 * the very file that is read. A failure leaves `bytes` empty.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileRead read_regular_file(int folder, const std::string& name, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    int file = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return {errno == ENOENT ? FileOutcome::missing : FileOutcome::failed, errno};
    struct stat status {};
    if (fstat(file, &status) != 0) {
        // Saved first, because close may change errno.
        int error = errno;
        close(file);
        return {FileOutcome::failed, error};
    }
    if (!S_ISREG(status.st_mode)) {
        close(file);
        return {FileOutcome::not_regular, 0};
    }
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        close(file);
        return {FileOutcome::too_large, 0};
    }
    // Comes after the limit check, so the reported size cannot demand more memory than the limit.
    // It is only a hint: the loop reads until the end of the file.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    // The file may grow while it is read: what passes the limit is refused all the same.
    char buffer[65536];
    while (true) {
        ssize_t got = read(file, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            close(file);
            bytes.clear();
            return {FileOutcome::failed, error};
        }
        // Tested before appending, so `bytes` never passes the limit; a file of exactly that size
        // is accepted.
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            close(file);
            bytes.clear();
            return {FileOutcome::too_large, 0};
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(file);
    return {};
}

std::string file_read_problem(const FileRead& read, std::size_t limit)
{
    switch (read.outcome) {
    case FileOutcome::read:
        return "";
    case FileOutcome::missing:
    case FileOutcome::failed:
        return std::string("cannot read it: ") + std::strerror(read.error);
    case FileOutcome::not_regular:
        return "is not a regular file";
    case FileOutcome::too_large:
        break;
    }
    // Whole units, rounded down: 4 << 30 gives "4 GiB".
    return limit >= (std::size_t{1} << 30) ? "is larger than " + std::to_string(limit >> 30) + " GiB"
                                          : "is larger than " + std::to_string(limit >> 20) + " MiB";
}
