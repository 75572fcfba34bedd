#pragma once
// One attempt at a run of a sweep, and how attempts of the same run stay apart: the
// same run can be attempted twice at once (a task requeued by the scheduler while the
// first copy still runs, a listed line run on two hosts). Each attempt works in a hidden
// folder of its own, named for its host and process, and the first attempt to finish
// takes the run's name with a rename that never replaces what is there; a later attempt
// then finds the run complete and removes its own work. A folder under a run's name is
// therefore always one whole attempt.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

// An attempt's temporary folder, by its name: ".RUN.KIND.HOST.PID", KIND "part" for an
// attempt at work and "drop" for a folder on its way out.
struct AttemptName {
    std::string run;  // the run's folder name
    std::string kind; // "part" or "drop"
    std::string host;
    long pid = 0;
};

std::string attempt_name(const AttemptName& name);

// Reads a folder name as an attempt's; false for any other name.
bool read_attempt_name(const std::string& folder, AttemptName& name);

// This process's attempt at run `run`.
AttemptName own_attempt(const std::string& run, const char* kind = "part");

// The name of the host, as attempt folders carry it.
const std::string& host_name();

// How a finished attempt ended up.
enum class Taken {
    taken,   // it now stands under the run's name
    present, // the name was taken already: the attempt is left where it was
};

// Gives folder `from` the name `to` unless `to` exists. Where the file system cannot
// rename without replacing (the flag is refused), a plain rename does the same for a
// folder that holds anything: it replaces only a missing name or an empty folder, and a
// finished attempt always holds its answers.txt. `no_replace` false takes that way at
// once, for the tests.
Taken take_name(const std::filesystem::path& from, const std::filesystem::path& to, bool no_replace = true);

// Removes `folder` (when it exists) without another process seeing a half-removed one:
// it is first renamed to a "drop" folder of this process beside it.
void discard(const std::filesystem::path& folder);

// How old a temporary folder of another host (or of a process that cannot be asked)
// must be before it counts as abandoned: seven days.
constexpr std::time_t ABANDONED_AFTER_SECONDS = 7 * 24 * 3600;

// Removes the abandoned attempt folders in `folder`: those of this host whose process
// is gone, and those of any host older than ABANDONED_AFTER_SECONDS. A live attempt of
// another host is never touched. Returns how many were removed.
int remove_abandoned_attempts(const std::filesystem::path& folder, std::time_t now);
