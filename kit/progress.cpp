/*
 * Keeps one progress line on standard error, redrawn in place. progress_start decides once whether
 * it is shown and draws it; progress_step then counts steps down and calls progress_draw, which
 * redraws when the next update is due. line_drawn tells progress_clear whether there is anything
 * to wipe.
 */
#include "progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

// At most ten updates a second.
constexpr std::int64_t UPDATE_NANOSECONDS = 100000000;
// Events between two looks at the clock on a path.
constexpr std::int64_t EVENTS_PER_LOOK = 4096;

// Whether a progress line stands on standard error now: the failure exits and the signal
// handler clear it before they write.
volatile std::sig_atomic_t line_drawn = 0;

std::int64_t now()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so updates neither stall nor
    // bunch.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool same_terminal(int a, int b)
{
    // Two descriptors are one terminal when their device numbers agree; a failed call counts as
    // different.
    struct stat first {}, second {};
    return isatty(a) && isatty(b) && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
           first.st_rdev == second.st_rdev;
}

void write_line(const char* text, int length)
{
    if (length <= 0)
        return;
    if (write(STDERR_FILENO, text, static_cast<std::size_t>(length)) > 0)
        line_drawn = 1;
}

} // namespace

Progress progress_start(ProgressOf of, double total, bool console_items)
{
    Progress progress{};
    progress.of = of;
    progress.total = total;
    progress.shown = isatty(STDERR_FILENO) && !(console_items && same_terminal(STDOUT_FILENO, STDERR_FILENO));
    if (progress.shown)
        progress_draw(progress, 0.0);
    return progress;
}

void progress_draw(Progress& progress, double done)
{
    // Reset before the early return: left at 0, the countdown would let every later step read the
    // clock.
    progress.countdown = progress.of == ProgressOf::samples ? 1 : EVENTS_PER_LOOK;
    std::int64_t time = now();
    // next_update starts at 0, which lets the first draw through.
    if (time < progress.next_update)
        return;
    progress.next_update = time + UPDATE_NANOSECONDS;
    char text[128];
    int length = 0;
    switch (progress.of) {
    case ProgressOf::samples:
        // The carriage return and the erase sequence remove the old line, so a shorter text leaves
        // no remains.
        length = std::snprintf(text, sizeof text, "\r\033[K%.0f of %.0f samples", done, progress.total);
        break;
    case ProgressOf::clock:
        length = std::snprintf(text, sizeof text, "\r\033[Ktime %.3f of %.3f", done, progress.total);
        break;
    case ProgressOf::events:
        length = std::snprintf(text, sizeof text, "\r\033[K%lld events", static_cast<long long>(progress.steps));
        break;
    case ProgressOf::runs:
        length = std::snprintf(text, sizeof text, "\r\033[K%.0f of %.0f runs done, %lld failed", done, progress.total,
                               static_cast<long long>(progress.failed));
        break;
    }
    write_line(text, length);
}

void progress_clear()
{
    if (!line_drawn)
        return;
    static const char CLEAR[] = "\r\033[K";
    if (write(STDERR_FILENO, CLEAR, sizeof CLEAR - 1) > 0)
        line_drawn = 0;
}
