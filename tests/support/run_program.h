#pragma once
// Whole-dialogue runs of the suite's programs for the tests, and the checks that every
// subsystem's tests make of them.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct RunResult {
    int status;                  // the program's exit status
    std::string console;         // everything it wrote to standard output
    std::string errors;          // everything it wrote to standard error
    std::filesystem::path folder; // the scratch folder it ran in, with the files it left
};

// A row of a table of runs: a line of answers and what the run must show for them (a
// part of its message, or the bytes of a file it writes).
struct Case {
    const char* answers;
    const char* expected;
};

// A row of a table of file failures: shell text that makes a file fail, and a part of
// the message that must name it.
struct FileCase {
    const char* setup;
    const char* expected;
};

// The programs of the suite, in the order the build adds them (the README's table).
inline constexpr const char* SUITE_PROGRAMS[] = {SUITE_PROGRAM_LIST};

// What `PROGRAM --describe` says of one answer: its key, prompt and kind ("real",
// "single", "integer" or "law") and the number of items it takes (a law's probabilities).
struct DescribedAnswer {
    std::string key;
    std::string prompt;
    std::string kind;
    int items;
};

// A program's description, read from its --describe: the answers in the order asked,
// the files in the order written (run.json last), whether the console shows items.
struct Description {
    std::vector<DescribedAnswer> answers;
    std::vector<std::string> files;
    bool console_items;
};

Description describe_program(const std::string& program);

// The bundled example answers of a program, examples/NAME.txt.
std::string example_answers(const std::string& program);

// A fresh empty folder in the test's scratch space, removed when the test ends.
std::filesystem::path scratch_folder();

// Where the built program of that name lies: in the build's own folder, or in the folder
// that SUITE_PROGRAM_DIR names, whose programs may be commands that run another build of
// the same program (the browser edition's tests put web/node-run behind each name).
std::string program_path(const std::string& program);

// Runs `program` in a fresh scratch folder with `answers` on standard input. `setup` is
// shell text run in that folder first, in the same shell (for example "mkdir samplex.dat"
// or "ulimit -f 1"), to prepare the ways a file can fail. `arguments` is shell text
// put after the program's name (none for a plain run).
RunResult run_program(const std::string& program, const std::string& answers,
                      const std::string& setup = "", const std::string& arguments = "");

// The bytes of a file, or "<missing NAME>" when it does not exist.
std::string read_file(const std::filesystem::path& file);

// The bytes of a file kept beside the tests, named from tests/ on
// (for example "markov/fixtures/markovlimit/mixed/distx.dat").
std::string read_fixture(const std::string& file);

// The names of the entries of a folder, sorted and joined by blanks.
std::string names_in(const std::filesystem::path& folder);

// The names of the files a run left in its folder, the same way.
std::string files_left(const RunResult& run);

// The lines of a text, without their line breaks.
std::vector<std::string> lines_of(const std::string& text);

// Compares a run with the expected output kept in tests/<fixture>/: the file "console"
// there holds the expected standard output, every other file the expected bytes of the
// file of the same name; the run must exit 0, write nothing to standard error and leave
// exactly those files and the `derived` ones, whose bytes the caller checks itself.
void expect_fixture(const RunResult& run, const std::string& fixture,
                    const std::vector<std::string>& derived = {});

// A run's record "run.json" lists exactly the other files the run left, the report first,
// each with its size in bytes. expect_fixture holds every run to this unless the fixture
// keeps the record's bytes itself.
void expect_run_record(const RunResult& run);

// The files a run record lists, in its order, with their sizes.
std::vector<std::pair<std::string, long long>> recorded_files(const std::string& record);

// A refusal's line is "PROGRAM: WHERE: TEXT", WHERE naming what it refuses: the key of
// one of the program's answers, "KEY[i]" for an item of a law answer, several keys joined
// by "," in the order asked, or "-" for none. Returns WHERE, after checking all that of
// the last line of `errors`.
std::string expect_refusal_place(const std::string& program, const std::string& errors);

// Refused after the dialogue: exit 2, one line on standard error containing `named`
// (which may start with the refusal's WHERE), and no file touched.
void expect_refused(const std::string& program, const std::string& answers, const std::string& named);

// An answer that cannot be read stops the dialogue before any file is opened: exit 2,
// a message containing `named`, and an earlier run's "datax.dat" left as it was.
void expect_unreadable(const std::string& program, const std::string& answers, const std::string& named);

// A file that cannot be created, written or closed ends the run with exit 1 and a
// message containing `named`, and leaves no temporary file. The run is returned for
// checks of what it left.
RunResult expect_file_failure(const std::string& program, const std::string& answers, const std::string& setup,
                              const std::string& named);

// A run that exits 0 and leaves `file` with exactly the bytes `expected`. The run is
// returned for further checks.
RunResult expect_written(const std::string& program, const std::string& answers, const std::string& file,
                         const std::string& expected);

// A grid file ("averagex.dat" and its kin) has the line `first` for time 0 and then one
// line "time\t value" for each cell 1 to 10000. `steps` lists, by increasing cell, the
// cell from which each value holds, up to the next step or the last cell.
void expect_step_grid(const std::string& text, const std::string& first,
                      const std::vector<std::pair<int, std::string>>& steps);

// Every grid line carries `value`.
void expect_constant_grid(const std::string& text, const std::string& first, const std::string& value);

// A tool or program started in `folder` with `arguments`, its output thrown away, that
// waits to go on until `release_held_run`: its process id is known before it does
// anything, so that a test can plant files at the names that hold it.
struct HeldRun {
    int pid;
    int release; // the pipe's end whose one byte lets it go on
};
HeldRun start_held_run(const std::string& program, const std::filesystem::path& folder,
                       const std::vector<std::string>& arguments);

// Lets the held run go on and waits for it: its exit status, or 128 + the signal.
int release_held_run(const HeldRun& run);
