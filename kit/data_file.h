#pragma once
// A result file of the run as it is written: its descriptor and a buffer of formatted
// bytes. Every result line goes through write_to, so that the buffering and the check of
// every write and close live in one place. A write or close that fails ends the run with
// one line on standard error naming the file, exit status 1. Where the descriptor comes
// from (a hidden temporary name that takes the file's own name when the run ends) is the
// run folder's business, in "run_transaction.h".

#include <cstddef>
#include <cstdint>

#include "format.h"

constexpr std::size_t FILE_BUFFER_BYTES = 1 << 16;

// An output file of the run: where its bytes go, the name used in messages, and the
// bytes formatted but not yet written. It can be moved but not copied: a copy would hold
// the same buffered bytes and write them a second time.
struct DataFile {
    const char* name;
    int descriptor; // -1 once closed
    std::size_t used;
    char buffer[FILE_BUFFER_BYTES];
    // The format of the last line or jump, split once: `line_format` is the format it was
    // split from (nullptr before the first line), `line_split` false when format_text
    // writes it whole. Every format in use is a string that stays as it is for the whole
    // run, so the pointer names the format.
    const char* line_format;
    bool line_split;
    LineFormat line;

    // A file open on `descriptor`, nothing buffered yet.
    DataFile(const char* name, int descriptor);
    // The moved-from file holds nothing and no descriptor.
    DataFile(DataFile&& from) noexcept;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    DataFile& operator=(DataFile&&) = delete;
};

// One formatted write to an open file.
void write_to(DataFile& file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes what is buffered and closes; a write that failed on the way is reported here at
// the latest.
void close_file(DataFile& file);

// Time 0 and the initial size, the first line of every path file.
void path_first_line(DataFile& path, std::int32_t size);

// The two lines of one jump, both at its time: the size before it, then the size after it.
void path_jump_lines(DataFile& path, const char* format, double time, std::int32_t before,
                     std::int32_t after);
// The same for a path whose sizes are real numbers (a normalised path).
void path_jump_lines(DataFile& path, const char* format, double time, double before, double after);
