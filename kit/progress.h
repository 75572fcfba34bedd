#pragma once
// How far a long run has got, shown on standard error while it is a terminal: samples
// done out of S, or the clock against the observation time, or the number of events.
// Whether to show it is decided once at the start; when it is off, no clock is ever read,
// and when it is on, the clock is read at most once per sample or per few thousand
// events, so the event loops keep their speed. Standard output and the files are the
// same either way.

#include <cstdint>

enum class ProgressOf {
    samples, // a many-sample program: samples done out of the total
    clock,   // a path program: its clock time against the observation time
    events,  // a path without an observation time: events carried out
    runs,    // a sweep: runs done out of the total, and how many of them failed
};

struct Progress {
    bool shown;
    ProgressOf of;
    double total;
    std::int64_t countdown;   // steps left before the clock is read again
    std::int64_t steps;       // steps counted, for ProgressOf::events
    std::int64_t next_update; // steady-clock nanoseconds before which nothing is drawn
    std::int64_t failed;      // runs that failed, for ProgressOf::runs
};

// Decides whether to show the progress of this run and draws its first line at once. A
// program that writes an item per sample on the console (`console_items`) shows nothing
// when its standard output is the same terminal, so that no item is drawn over.
Progress progress_start(ProgressOf of, double total, bool console_items);

void progress_draw(Progress& progress, double done);

// One step of the run: a sample done (`done` samples so far), or an event at clock time
// `done`. Cheap when nothing is shown.
inline void progress_step(Progress& progress, double done)
{
    if (!progress.shown)
        return;
    ++progress.steps;
    if (--progress.countdown > 0)
        return;
    progress_draw(progress, done);
}

// Clears the progress line, if one is drawn; async-signal-safe, so the failure exits and
// the signal cleanup call it before they write.
void progress_clear();
