#pragma once
// The run's files: the run report, the path file and every other result file. All file
// output goes through these helpers, so that buffering and the checks on every open,
// write and close live in one place. A file that cannot be created, written or closed
// ends the run with one line on standard error naming it, exit status 1.

#include <cstdint>
#include <cstdio>

// An output file of the run: the open stream and the name used in messages.
struct DataFile {
    std::FILE* stream;
    const char* name;
};

// Creates or truncates a result file in the current directory.
DataFile open_file(const char* name);

// One formatted write to an open file.
void write_to(DataFile& file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Flushes and closes; a write that failed on the way is reported here at the latest.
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
// destination too. Returns the exit status 0, or ends the run if it could not be written.
int end_run();
