#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "failure.h"
#include "format.h"

namespace {

void write_all(DataFile& file, const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t written = write(file.descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            file_failed("write", file.name, errno);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        file.written += written;
    }
}

// Before a whole block is written: asks for the space of the next SPACE_AHEAD_BYTES, once
// the block would reach past the space granted so far. Only a hint: where the file system
// declines (no room for it, a device, a file system without the call), the file asks no
// more and is written as it would be without it, and a write that then fails fails as
// before.
void ask_for_space(DataFile& file)
{
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)
    if (!file.asks_for_space || file.written + static_cast<std::int64_t>(FILE_BUFFER_BYTES) <= file.space_end)
        return;
    std::int64_t from = std::max(file.space_end, file.written);
    // The file's size stays that of the bytes written.
    if (fallocate(file.descriptor, FALLOC_FL_KEEP_SIZE, from, SPACE_AHEAD_BYTES) == 0)
        file.space_end = from + SPACE_AHEAD_BYTES;
    else
        file.asks_for_space = false;
#else
    file.asks_for_space = false;
#endif
}

// Gives back the space granted past the file's end: cutting the file at its own size, as
// the file system has it, frees the blocks beyond it and no byte. Its bytes are written by
// then, so a failure here loses nothing of them and is not the run's.
void give_back_space(DataFile& file)
{
    struct stat status;
    if (file.space_end > 0 && fstat(file.descriptor, &status) == 0 &&
        ftruncate(file.descriptor, status.st_size) != 0) {
        // The space stays with the file until it is removed; its bytes are whole.
    }
}

void flush_buffer(DataFile& file)
{
    write_all(file, file.buffer, file.used);
    file.used = 0;
}

// Makes room for one line: once a whole block is buffered it is written out, and the
// start of the next block that ran past it moves to the front.
char* line_room(DataFile& file)
{
    if (file.used >= FILE_BUFFER_BYTES) {
        ask_for_space(file);
        write_all(file, file.buffer, FILE_BUFFER_BYTES);
        file.used -= FILE_BUFFER_BYTES;
        std::memmove(file.buffer, file.buffer + FILE_BUFFER_BYTES, file.used);
    }
    return file.buffer + file.used;
}

// Takes in the `length` bytes just formatted at the buffer's end, or, when they did not
// fit, hands the item back to be written on its own.
bool took_line(DataFile& file, int length)
{
    if (length < 0)
        file_failed("write", file.name, errno);
    if (static_cast<std::size_t>(length) >= LINE_ROOM)
        return false;
    file.used += static_cast<std::size_t>(length);
    return true;
}

// The file's format, split when it changes.
void use_format(DataFile& file, const char* format)
{
    if (file.line_format != format) {
        file.line_format = format;
        file.line_split = read_line_format(format, file.line);
        forget_jumps(file.memory);
    }
}

void write_args(DataFile& file, const char* format, std::va_list args)
{
    use_format(file, format);
    std::va_list attempt;
    va_copy(attempt, args);
    int length = file.line_split ? write_line(line_room(file), LINE_ROOM, file.line, attempt)
                                 : format_text(line_room(file), LINE_ROOM, format, attempt);
    va_end(attempt);
    if (took_line(file, length))
        return;
    // One item longer than the room of a line goes straight to the file.
    flush_buffer(file);
    int written = vdprintf(file.descriptor, format, args);
    if (written < 0)
        file_failed("write", file.name, errno);
    file.written += written;
}

} // namespace

namespace {

// The buffers of the files open at once, in static storage rather than on the stack of
// whoever holds the file; `buffer_taken` says which are in use.
alignas(64) char file_buffers[MAX_OPEN_FILES][FILE_BUFFER_BYTES + LINE_ROOM];
bool buffer_taken[MAX_OPEN_FILES];

char* take_buffer(const char* name)
{
    for (int i = 0; i < MAX_OPEN_FILES; ++i) {
        if (!buffer_taken[i]) {
            buffer_taken[i] = true;
            return file_buffers[i];
        }
    }
    file_failed("open", name, EMFILE);
}

void give_back_buffer(DataFile& file)
{
    for (int i = 0; i < MAX_OPEN_FILES; ++i)
        if (file.buffer == file_buffers[i])
            buffer_taken[i] = false;
    file.buffer = nullptr;
}

} // namespace

DataFile::DataFile(const char* name, int descriptor)
    : name(name), descriptor(descriptor), used(0), written(0), space_end(0), asks_for_space(true),
      buffer(take_buffer(name)), line_format(nullptr), line_split(false), line{}, memory{}
{
    forget_jumps(memory);
}

DataFile::DataFile(DataFile&& from) noexcept
    : name(from.name), descriptor(from.descriptor), used(from.used), written(from.written),
      space_end(from.space_end), asks_for_space(from.asks_for_space), buffer(from.buffer),
      line_format(from.line_format), line_split(from.line_split), line(from.line), memory(from.memory)
{
    from.buffer = nullptr;
    from.descriptor = -1;
    from.used = 0;
}

void write_to(DataFile& file, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    write_args(file, format, args);
    va_end(args);
}

void close_file(DataFile& file)
{
    flush_buffer(file);
    give_back_buffer(file);
    give_back_space(file);
    int descriptor = file.descriptor;
    file.descriptor = -1;
    if (close(descriptor) != 0)
        file_failed("write", file.name, errno);
}

void path_first_line(DataFile& path, std::int32_t size)
{
    write_to(path, "%5.3f\t %10d\n", 0.0, size);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
namespace {

template <typename Size>
void jump_lines(DataFile& path, const char* format, double time, Size before, Size after)
{
    use_format(path, format);
    // Every path format of the programs has the shape of a path line; a format of another
    // shape is written a line at a time, as are lines too long for the room.
    if (path.line_split && is_jump_format(path.line, std::is_floating_point_v<Size>) &&
        took_line(path, write_jump_lines(line_room(path), LINE_ROOM, path.line, time, before, after)))
        return;
    write_to(path, format, time, before);
    write_to(path, format, time, after);
}

} // namespace

void write_jump_lines_in_full(DataFile& path, const char* format, double time, std::int32_t before,
                             std::int32_t after)
{
    jump_lines(path, format, time, before, after);
}

void write_jump_lines_in_full(DataFile& path, const char* format, double time, double before, double after)
{
    jump_lines(path, format, time, before, after);
}
#pragma GCC diagnostic pop
