#pragma once
// Checks the Markov branching tests share: refused answers, failing files, and runs
// whose long grid files are checked from the model's rules beside a small fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

struct Case {
    const char* answers;
    const char* expected; // a part of the one line on standard error, or a setup
};

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Refused after the dialogue: exit 2, one line naming the answer, no file touched.
inline void expect_refused(const char* program, const Case& c)
{
    RunResult run = run_program(program, c.answers);
    EXPECT_EQ(run.status, 2) << program << " " << c.answers;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << c.answers << ": " << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(files_left(run), "") << c.answers;
}

// An answer that cannot be read stops the dialogue before a file is opened, so an
// earlier run's report stays as it was.
inline void expect_unreadable(const char* program, const Case& c)
{
    RunResult run = run_program(program, c.answers, "echo old > datax.dat");
    EXPECT_EQ(run.status, 2) << c.answers;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << c.answers << ": " << run.errors;
    EXPECT_EQ(read_file(run.folder / "datax.dat"), "old\n") << c.answers;
    EXPECT_EQ(files_left(run), "datax.dat") << c.answers;
}

// A file that cannot be created or written ends the run with exit 1 and its name.
inline RunResult expect_file_failure(const char* program, const char* answers, const Case& c)
{
    RunResult run = run_program(program, answers, c.answers);
    EXPECT_EQ(run.status, 1) << c.answers;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << c.answers << ": " << run.errors;
    return run;
}

// Compares the console and the files kept in fixtures/<fixture> and requires that the
// run left exactly those files and the `derived` ones, which the test checks itself.
inline void expect_small_files(const RunResult& run, const std::string& fixture,
                               std::vector<std::string> derived)
{
    namespace fs = std::filesystem;
    fs::path expected = fs::path(MARKOV_FIXTURES) / fixture;
    ASSERT_TRUE(fs::is_directory(expected)) << expected;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.console, read_file(expected / "console")) << "console of " << fixture;
    std::vector<std::string> names = derived;
    for (const auto& entry : fs::directory_iterator(expected)) {
        std::string name = entry.path().filename().string();
        if (name == "console")
            continue;
        names.push_back(name);
        EXPECT_EQ(read_file(run.folder / name), read_file(entry.path())) << name << " of " << fixture;
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(files_left(run), joined) << "files left by " << fixture;
}

// Every line of a grid file after its first carries `value` in its value column, and
// the file has the first line, 10000 grid lines and nothing else.
inline void expect_constant_grid(const std::string& text, const std::string& first, const std::string& value)
{
    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[0], first);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::size_t tab = lines[k].find("\t ");
        ASSERT_NE(tab, std::string::npos) << lines[k];
        ASSERT_EQ(lines[k].substr(tab + 2), value) << "line " << k + 1;
    }
}
