#pragma once
// The run's files: the run report, the path file and every other result file. All file
// output goes through these helpers, so that buffering and the checks on every open,
// write and close live in one place. A file that cannot be created, written or closed
// ends the run with one line on standard error naming it, exit status 1.
//
// A run completes or leaves the folder as it was. Every file is written under a hidden
// temporary name beside its own ("datax.dat" as ".datax.dat.run-PID") and all of them
// take their own names only when the run ends well (end_run), the report last. A run
// that fails or is interrupted removes its temporary files and leaves every earlier file
// untouched. A name that is a symbolic link is written through it; a name that is not a
// regular file (a device, a pipe) is written directly. While a run writes its files it
// holds an exclusive lock on its folder, so that two runs never mix their files.

#include <cstddef>
#include <cstdint>

#include "format.h"

constexpr std::size_t FILE_BUFFER_BYTES = 1 << 16;

// An output file of the run: where its bytes go, the name used in messages, and the
// bytes formatted but not yet written.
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
};

// Creates (or, at the end of the run, replaces) a result file in the current directory.
DataFile open_file(const char* name);

// One formatted write to an open file.
void write_to(DataFile& file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes what is buffered and closes; a write that failed on the way is reported here at
// the latest. The file takes its own name when the run ends.
void close_file(DataFile& file);

// Creates "datax.dat" and writes the program's title line or lines.
DataFile open_report(const char* title);

// Time 0 and the initial size, the first line of every path file.
void path_first_line(DataFile& path, std::int32_t size);

// The two lines of one jump, both at its time: the size before it, then the size after it.
void path_jump_lines(DataFile& path, const char* format, double time, std::int32_t before,
                     std::int32_t after);
// The same for a path whose sizes are real numbers (a normalised path).
void path_jump_lines(DataFile& path, const char* format, double time, double before, double after);

// The last step of every run: the console output still buffered must reach its
// destination, and every file of the run takes its own name, the report last. Returns the
// exit status 0, or ends the run if anything could not be written.
int end_run();

// Removes the temporary files of a run that cannot complete; the failure exits call it.
void discard_run_files();
