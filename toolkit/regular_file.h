#pragma once
// Reading a file that a tool takes as outside input: it must be a regular file (a FIFO,
// a device or a folder where a file is expected is refused, never waited on or read
// without end) and no larger than a limit suited to what it holds.

#include <cstddef>
#include <string>

// The limits: a small file (a record, a report, a plan, an answers file, a table of
// runs) and a result file of numbers (a path may run to many millions of lines).
constexpr std::size_t SMALL_FILE_LIMIT = std::size_t{64} << 20;
constexpr std::size_t DATA_FILE_LIMIT = std::size_t{4} << 30;

enum class FileOutcome {
    read,        // the bytes are in `bytes`
    missing,     // no file of that name
    not_regular, // a folder, a FIFO, a device or a socket
    too_large,   // more than the limit
    failed,      // it could not be opened or read (errno in `error`)
};

struct FileRead {
    FileOutcome outcome = FileOutcome::read;
    int error = 0;
};

// Reads `name` (relative to the folder open as `folder`, or to the current folder for
// AT_FDCWD) whole into `bytes`. The open does not block, so a FIFO is found out by its
// kind rather than waited on.
FileRead read_regular_file(int folder, const std::string& name, std::size_t limit, std::string& bytes);

// Why a file could not be read, for a message after its name: "cannot read it: ...",
// "is not a regular file", "is larger than 64 MiB"; empty when it was read.
std::string file_read_problem(const FileRead& read, std::size_t limit);
