/*
 * Writes a run's error and note lines on standard error and ends the runs that fail. file_failed
 * goes through fail, and fail through fail_with, which does not return. tell writes a note at
 * once, or keeps it in static storage between hold_notes and release_notes, where held_notes can
 * show it.
 */
#include "failure.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "progress.h"

namespace {

const char* prefix = nullptr;

// A run writes a note or two; a longer note is kept in part.
constexpr int MAX_NOTES = 8;
constexpr std::size_t NOTE_CHARS = 1024;

// Each of the first `count` entries of `lines` points at the row of `text` with the same index, so
// held_notes can hand them out without copying.
struct Notes {
    char text[MAX_NOTES][NOTE_CHARS];
    const char* lines[MAX_NOTES];
    int count;
    bool held;
};

Notes notes;

void write_prefix()
{
    if (prefix != nullptr)
        std::fprintf(stderr, "%s: ", prefix);
}

void (*failure_cleanup)() = nullptr;

} // namespace

void set_failure_cleanup(void (*cleanup)())
{
    failure_cleanup = cleanup;
}

void set_message_prefix(const char* program_name)
{
    prefix = program_name;
}

// Standard output is flushed first so that its text comes before the error line. The cleanup runs
// after the message and must not itself fail through here, as it would be called again.
void fail_with(int status, const char* lead, const char* format, std::va_list args)
{
    std::fflush(stdout);
    progress_clear();
    write_prefix();
    std::fputs(lead, stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    if (failure_cleanup != nullptr)
        failure_cleanup();
    std::exit(status);
}

void fail(int status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    fail_with(status, "", format, args);
}

void file_failed(const char* doing, const char* name, int error)
{
    fail(EXIT_FILE_FAILED, "cannot %s %s: %s", doing, name, std::strerror(error ? error : EIO));
}

void tell(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    if (notes.held && notes.count < MAX_NOTES) {
        char* line = notes.text[notes.count];
        // The prefix takes its share of the row first: "gainlosspath: " is 14 bytes, which leaves
        // 1010 for the note and its NUL.
        int length = std::snprintf(line, NOTE_CHARS, "%s%s", prefix ? prefix : "", prefix ? ": " : "");
        if (length >= 0 && static_cast<std::size_t>(length) < NOTE_CHARS)
            std::vsnprintf(line + length, NOTE_CHARS - static_cast<std::size_t>(length), format, args);
        notes.lines[notes.count] = line;
        notes.count = notes.count + 1;
        va_end(args);
        return;
    }
    progress_clear();
    write_prefix();
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void hold_notes()
{
    notes.held = true;
}

void release_notes()
{
    if (!notes.held)
        return;
    // Cleared before the lines go out, so a later tell writes directly and a second release does
    // nothing.
    notes.held = false;
    if (notes.count > 0)
        progress_clear();
    for (int i = 0; i < notes.count; ++i)
        std::fprintf(stderr, "%s\n", notes.lines[i]);
    notes.count = 0;
}

std::span<const char* const> held_notes()
{
    return {notes.lines, static_cast<std::size_t>(notes.count)};
}
