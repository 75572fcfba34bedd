#pragma once
// How a run ends when it cannot go on: one line on standard error, after what the
// console already shows, and an exit status that says why. A run that ends this way
// leaves the folder as it was. Every line a program writes on standard error starts
// with its name and a colon, as the lines of command-line tools do.

#include <cstdarg>
#include <cstddef>
#include <span>

constexpr int EXIT_BAD_ANSWER = 2;
constexpr int EXIT_FILE_FAILED = 1;

// The name every error and note line starts with ("gainlosspath: "); none before it is set.
void set_message_prefix(const char* program_name);

[[noreturn]] void fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same with the arguments already gathered, and `lead` written before them.
[[noreturn]] void fail_with(int status, const char* lead, const char* format, std::va_list args);

// A file (or "standard output") that cannot be created, written or closed, with the
// system's reason for `error` (an errno value; 0 reads as an input/output error).
[[noreturn]] void file_failed(const char* doing, const char* name, int error);

// What a failure exit undoes before the run ends: the run folder sets it when it starts
// writing, to remove its temporary files. Only one is kept; nullptr sets none.
void set_failure_cleanup(void (*cleanup)());

// One line on standard error after a run that ended well, for what its files cannot show.
// While notes are held (from hold_notes to release_notes) the line is kept, so that the
// run record can hold it before the files take their names, and written when the run
// has ended well; a run that fails writes none of them.
void tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
void hold_notes();
void release_notes();

// The notes kept so far, each a whole line without its line end.
std::span<const char* const> held_notes();
