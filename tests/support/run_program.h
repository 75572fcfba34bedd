#pragma once
// Whole-dialogue runs of the suite's programs for the tests.

#include <filesystem>
#include <string>

struct RunResult {
    int status;                  // the program's exit status
    std::string console;         // everything it wrote to standard output
    std::string errors;          // everything it wrote to standard error
    std::filesystem::path folder; // the scratch folder it ran in, with the files it left
};

// Runs `program` in a fresh scratch folder with `answers` on standard input. `setup` is
// shell text run in that folder first, in the same shell (for example "mkdir samplex.dat"
// or "ulimit -f 1"), to prepare the ways a file can fail.
RunResult run_program(const std::string& program, const std::string& answers,
                      const std::string& setup = "");

// The bytes of a file, or "<missing NAME>" when it does not exist.
std::string read_file(const std::filesystem::path& file);

// The names of the files a run left in its folder, sorted and joined by blanks.
std::string files_left(const RunResult& run);

// Compares a run with the expected output kept in tests/<fixture>/: the file "console"
// there holds the expected standard output, every other file the expected bytes of the
// file of the same name; the run must leave exactly those files, exit 0 and write
// nothing to standard error.
void expect_fixture(const RunResult& run, const std::string& fixture);
