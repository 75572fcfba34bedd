#pragma once
// A result file of the run as it is written: its descriptor and a buffer of formatted
// bytes. Every result line goes through write_to, so that the buffering and the check of
// every write and close live in one place. A write or close that fails ends the run with
// one line on standard error naming the file, exit status 1. Where the descriptor comes
// from (a hidden temporary name that takes the file's own name when the run ends) is the
// run folder's business, in "run_transaction.h".

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "format.h"

// A file is written in whole blocks of this size, each at an offset that is a multiple of
// it, so that every write but the last fills whole pages of the page cache.
constexpr std::size_t FILE_BUFFER_BYTES = 1 << 16;
// Room for any one line the programs write; a longer item is written unbuffered. A line
// starts anywhere in the block and may run past its end by this much, which the next
// block begins with.
constexpr std::size_t LINE_ROOM = 512;
// A file that fills whole blocks asks the file system for its space this far ahead of
// its writes, so that they go into space set aside for it: the kernel then takes a fifth
// to a quarter less time over a path file's writes. What is left of it past the file's
// end is given back when the file is closed.
constexpr std::int64_t SPACE_AHEAD_BYTES = std::int64_t{8} << 20;

// The most files open at once (the report, a program's result files, the record).
constexpr int MAX_OPEN_FILES = 8;

// An output file of the run: where its bytes go, the name used in messages, and the
// bytes formatted but not yet written (a block, and the start of the next past it). It
// can be moved but not copied: a copy would hold the same buffered bytes and write them a
// second time.
struct DataFile {
    const char* name;
    int descriptor; // -1 once closed
    std::size_t used;
    // The bytes written to the descriptor so far, the end of the space the file system
    // has granted ahead of them (0 while none), and whether the file still asks for more
    // (not once the file system has declined, as for a device or a pipe).
    std::int64_t written;
    std::int64_t space_end;
    bool asks_for_space;
    // The file's buffer of FILE_BUFFER_BYTES + LINE_ROOM bytes, one of the kit's buffers
    // in static storage (a run's stack may be as small as 256 KiB): taken when the file
    // opens, given back when it closes; nullptr once moved from.
    char* buffer;
    // The format of the last line or jump, split once: `line_format` is the format it was
    // split from (nullptr before the first line), `line_split` false when format_text
    // writes it whole. Every format in use is a string that stays as it is for the whole
    // run, so the pointer names the format.
    const char* line_format;
    bool line_split;
    LineFormat line;
    // What the path's last jump left for the next, forgotten when the format is split.
    JumpMemory memory;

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
// A path program writes millions of them, so the usual jump (its format split already,
// room in the buffer) is written here inline: from the file's memory of the last jump
// where that holds it (a path of counts), else with one call of the format's fixed
// writer; write_jump_lines_in_full takes every other one. (A split that failed leaves
// jump_writer GENERAL, whose writer declines every jump.) A path program's event loop
// writes them through path_jump_lines ("path_jumps.h").
template <typename Size>
inline void write_jump_lines(DataFile& path, const char* format, double time, Size before, Size after)
{
    static_assert(std::is_same_v<Size, std::int32_t> || std::is_same_v<Size, double>, "a size is an int or a real");
    static_assert(JUMP_MEMORY_ROOM <= LINE_ROOM, "a jump from the memory fits the room of a line");
    if (path.line_format == format && path.used < FILE_BUFFER_BYTES) {
        char* out = path.buffer + path.used;
        int length = -1;
        if constexpr (std::is_same_v<Size, std::int32_t>)
            length = write_remembered_jump(out, path.memory, time, before, after);
        else
            length = write_remembered_real_jump(out, path.memory, time, before, after);
        if (length < 0)
            length = write_fixed_jump_lines(out, LINE_ROOM, path.line, path.memory, time, before, after);
        if (length >= 0) {
            path.used += static_cast<std::size_t>(length);
            return;
        }
    }
    write_jump_lines_in_full(path, format, time, before, after);
}

// write_jump_lines for any jump: the format split first where it is new, the buffer written
// out where it is nearly full, the lines of a format of another shape or too long written
// a line at a time, a failure reported.
void write_jump_lines_in_full(DataFile& path, const char* format, double time, std::int32_t before,
                             std::int32_t after);
void write_jump_lines_in_full(DataFile& path, const char* format, double time, double before, double after);
