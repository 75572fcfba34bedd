#pragma once
// The jumps of a path program's event loop as its path file receives them. Between two
// jumps the file's writes push the waiting-time table out of the processor's caches, so
// while one jump is written the processor is asked for the entries the next one will
// draw: the file writer itself knows nothing of the generator.

#include <cstdint>

#include "data_file.h"
#include "random.h"

// The two lines of one jump, both at its time: the size before it, then the size after
// it (write_jump_lines). Every path program draws a waiting time at each jump.
template <typename Size>
inline void path_jump_lines(DataFile& path, const char* format, double time, Size before, Size after)
{
    prefetch_next_entries(MINUS_LOG_UNIFORM.value);
    write_jump_lines(path, format, time, before, after);
}
