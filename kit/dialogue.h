#pragma once
// The console dialogue, the run report, the path file and every other write of a run.
// All console and file output goes through these helpers, so that buffering and the
// checks on every read, open, write and close live in one place. A failure ends the run
// with one line on standard error: exit status 2 for an answer that cannot be used,
// exit status 1 for a file that cannot be created, written or closed.

#include <cstdint>
#include <cstdio>

// An output file of the run: the open stream and the name used in messages.
struct DataFile {
    std::FILE* stream;
    const char* name;
};

constexpr int EXIT_BAD_ANSWER = 2;
constexpr int EXIT_FILE_FAILED = 1;

// Writes the prompt, reads one answer ("%lf", "%f" or "%d"), writes the echo ("\n",
// or "\t" between the answers of an offspring law). An answer that cannot be read ends
// the run naming the prompt's value.
double ask_real(const char* prompt, const char* echo = "\n");
float ask_single(const char* prompt);
std::int32_t ask_integer(const char* prompt);

// The last answer of every dialogue, echoed with "\n\n".
std::int32_t ask_seed();

// One formatted write to the console.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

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

// Ends the run, before any file is opened, when an answer lies outside the range for
// which the simulation is defined; the message names the answer and its valid range.
void refuse_unless(bool acceptable, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The two refusals most answers share: a negative size has no meaning (and its
// waiting times would run backwards); a rate that a jump carried out needs (`needed`)
// must be a positive finite number, while a rate no jump uses is left alone.
void refuse_negative_size(const char* name, std::int32_t size);
void refuse_unless_positive_rate(const char* name, double rate, bool needed);

// The size after a jump of `change`; a size beyond the 32-bit range ends the run.
std::int32_t grow_size(std::int32_t size, std::int32_t change);
