// What every program says about itself: --help written from its dialogue table,
// --version, stray arguments refused; its example run on a small stack, and the
// progress shown on a terminal.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {


std::vector<std::string> items_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> items;
    for (std::string item; in >> item;)
        items.push_back(item);
    return items;
}

// The numbered answer lines of a usage text: "  3. NAME   KIND".
struct UsageAnswer {
    std::string name;
    int items;
};

std::vector<UsageAnswer> usage_answers(const std::string& usage)
{
    std::vector<UsageAnswer> answers;
    std::vector<std::string> lines = lines_of(usage);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::size_t dot = line.find(". ");
        if (line.size() < 6 || line.substr(0, 2) != "  " || dot == std::string::npos || dot > 4)
            continue;
        std::string rest = line.substr(dot + 2);
        if (rest.find("  ") == std::string::npos && i + 1 < lines.size())
            rest += lines[i + 1]; // a long name stands on a line of its own
        std::string name = rest.substr(0, rest.find("  "));
        int items = rest.find("three real numbers") != std::string::npos  ? 3
                    : rest.find("four real numbers") != std::string::npos ? 4
                                                                           : 1;
        answers.push_back({name, items});
    }
    return answers;
}

TEST(Program, HelpListsTheDialogueTheProgramAsks)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult help = run_program(program, "", "", "--help");
        ASSERT_EQ(help.status, 0) << program << help.errors;
        EXPECT_EQ(help.errors, "") << program;
        EXPECT_EQ(files_left(help), "") << program;
        EXPECT_TRUE(help.console.starts_with(std::string(program) + ": ")) << help.console;

        std::vector<UsageAnswer> answers = usage_answers(help.console);
        ASSERT_FALSE(answers.empty()) << help.console;
        EXPECT_EQ(answers.back().name, "Random number seed") << program;
        // The example answers fill exactly the items the usage lists, and the run that
        // takes them asks the listed values in the listed order.
        std::string example = example_answers(program);
        int items = 0;
        for (const UsageAnswer& answer : answers)
            items += answer.items;
        EXPECT_EQ(static_cast<std::size_t>(items), items_of(example).size()) << program;
        RunResult run = run_program(program, example);
        ASSERT_EQ(run.status, 0) << program << run.errors;
        std::size_t at = 0;
        for (const UsageAnswer& answer : answers) {
            std::string asked = answer.items == 1 ? answer.name : answer.name.substr(0, 2);
            std::size_t found = run.console.find(asked, at);
            EXPECT_NE(found, std::string::npos) << program << " never asks " << asked << " in this order";
            at = found == std::string::npos ? at : found + asked.size();
        }
        for (const auto& entry : fs::directory_iterator(run.folder))
            EXPECT_NE(help.console.find(entry.path().filename().string()), std::string::npos)
                << program << " writes " << entry.path().filename() << " but its usage does not say so";
    }
}

TEST(Program, VersionAndStrayArguments)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult version = run_program(program, "", "", "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.console, std::string(program) + " (population processes) " + SUITE_VERSION + "\n");
        RunResult short_help = run_program(program, "", "", "-h");
        EXPECT_EQ(short_help.status, 0);
        EXPECT_EQ(short_help.console, run_program(program, "", "", "--help").console) << program;

        // A stray argument is refused before the dialogue: one line on standard error
        // that starts with the program's name and names the argument, nothing on standard
        // output, and an earlier run's files untouched.
        const std::string p = program;
        const std::pair<const char*, std::string> strays[] = {
            {"samplex.dat",
             p + ": -: unknown argument \"samplex.dat\"; " + p + " --help lists the ways to give the answers\n"},
            {"--help extra", p + ": -: unknown argument \"extra\" after --help\n"},
            {"--describe -h", p + ": -: unknown argument \"-h\" after --describe\n"},
        };
        for (const auto& [arguments, message] : strays) {
            RunResult stray = run_program(program, "1 1 1 1 1 1 1 1 1 1 1 1", "echo old > datax.dat", arguments);
            EXPECT_EQ(stray.status, 2) << program << " " << arguments;
            EXPECT_EQ(stray.console, "") << program << " " << arguments;
            EXPECT_EQ(stray.errors, message);
            EXPECT_EQ(read_file(stray.folder / "datax.dat"), "old\n");
            EXPECT_EQ(files_left(stray), "datax.dat");
        }
    }
}

TEST(Program, ExamplesRunAlikeOnASmallStack)
{
    // A stack of 256 KiB (a quarter of a thread's usual one): every program's run, its
    // --help and its --describe must fit in it and write the same bytes as with the usual
    // stack. The limit must take, or the run proves nothing.
    for (const char* program : SUITE_PROGRAMS) {
        for (const char* argument : {"--help", "--describe"}) {
            RunResult usual = run_program(program, "", "", argument);
            RunResult small = run_program(program, "", "ulimit -s 256 || exit 99", argument);
            EXPECT_EQ(small.status, 0) << program << " " << argument << " on a 256 KiB stack";
            EXPECT_EQ(small.console, usual.console) << program << " " << argument;
        }
        std::string example = example_answers(program);
        RunResult usual = run_program(program, example);
        RunResult small = run_program(program, example, "ulimit -s 256 || exit 99");
        ASSERT_EQ(usual.status, 0) << program << usual.errors;
        EXPECT_EQ(small.status, 0) << program << " on a 256 KiB stack";
        EXPECT_EQ(small.console, usual.console) << program;
        EXPECT_EQ(small.errors, usual.errors) << program;
        EXPECT_EQ(files_left(small), files_left(usual)) << program;
        for (const auto& entry : fs::directory_iterator(usual.folder)) {
            fs::path name = entry.path().filename();
            EXPECT_EQ(read_file(small.folder / name), read_file(entry.path())) << program << " " << name;
        }
    }
}

// Runs `program` in `folder` with its standard error on a pseudo-terminal and its
// standard output in a file; returns what the terminal showed.
std::string run_on_terminal(const std::string& program, const fs::path& folder, const std::string& answers)
{
    std::ofstream(folder.string() + ".answers") << answers;
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
        return "<no pseudo-terminal>";
    std::string side = ptsname(terminal);
    std::string binary = program_path(program);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((folder.string() + ".answers").c_str(), O_RDONLY);
        int out = open((folder.string() + ".console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(side.c_str(), O_RDWR | O_NOCTTY);
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break; // the terminal side closed with the program
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<exit status " + std::to_string(status) + ">";
    return shown;
}

TEST(Program, ProgressOnATerminalLeavesTheFilesAsTheyAre)
{
    // A subcritical law never reaches the limit, so the run writes no note after it.
    const std::string answers = "1 0.6 0.3 0.1 10 1 1000 20000 7";
    fs::path folder = scratch_folder();
    std::string shown = run_on_terminal("markovdieout", folder, answers);
    EXPECT_NE(shown.find("of 20000 samples"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the progress line is cleared at the end";

    RunResult plain = run_program("markovdieout", answers);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(plain.errors, "");
    EXPECT_EQ(read_file(folder.string() + ".console"), plain.console);
    for (const char* file : {"datax.dat", "extinctx.dat"})
        EXPECT_EQ(read_file(folder / file), read_file(plain.folder / file)) << file;
}

} // namespace
