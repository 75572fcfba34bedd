// Whole sweeps: the folders and runs.tsv they leave, whatever the number of workers,
// an interruption or the way the runs are carried out.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "random.h"
#include "run_program.h"
#include "sweep.h"
#include "sweep_support.h"

namespace fs = std::filesystem;

namespace {

// 24 short runs: two infection rates, two sample counts, six spread seeds.
const char SMALL_PLAN[] = "# b d n0 N S seed\n{1,2.5} 1 1 20 {10,30} {spread 6}\n";

TEST(Sweep, OneAndFourWorkersGiveTheSameFolders)
{
    fs::path one = folder_with_plan(SMALL_PLAN);
    fs::path four = folder_with_plan(SMALL_PLAN);
    ToolRun first = runsweep(one, "outbreakfate plan out --jobs 1");
    ToolRun second = runsweep(four, "outbreakfate plan out --jobs 4");
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(first.errors, "");
    std::map<std::string, std::string> files = tree(one / "out");
    EXPECT_EQ(files, tree(four / "out"));

    // The last item varies fastest: run 7 is the first rate, the second S, the first seed.
    EXPECT_EQ(files["0007/answers.txt"], "1 1 1 20 30 " + std::to_string(spread_seed(1)) + "\n");
    EXPECT_EQ(files["0024/answers.txt"], "2.5 1 1 20 30 " + std::to_string(spread_seed(6)) + "\n");
    // The program's own record of the run comes along with its files.
    EXPECT_NE(files["0007/run.json"].find("\"seed\": " + std::to_string(spread_seed(1)) + ",\n"), std::string::npos)
        << files["0007/run.json"];
    EXPECT_NE(files["0007/run.json"].find("{\"key\": \"S\", \"prompt\": \" Samples = \", \"item\": \"30\""),
              std::string::npos);
    EXPECT_EQ(files["plan.txt"], SMALL_PLAN);
    EXPECT_EQ(files["program.txt"], "outbreakfate\n");
    EXPECT_EQ(files["version.txt"], read_file(one / "out/0001/version.txt"));
    EXPECT_EQ(files.count("0025"), 0u);
    EXPECT_NE(files["0001/stdout.txt"].find(" Random number seed (any integer) = "), std::string::npos);

    std::vector<std::string> lines = lines_of(files["runs.tsv"]);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "run\tbirth_rate\tdeath_rate\tN0\tN\tS\tseed\tstatus\textinct\textinct_share\t"
                        "extinct_mean_time\tepidemic\tepidemic_share\tepidemic_mean_time");
    // Each run's counts are its files' lines, and its share rounds to the report's figure.
    for (std::size_t run = 1; run <= 24; ++run) {
        std::vector<std::string> row = fields(lines[run]);
        ASSERT_EQ(row.size(), 14u) << lines[run];
        std::string name = run_name(static_cast<std::int64_t>(run), 24);
        EXPECT_EQ(row[0], std::to_string(run));
        EXPECT_EQ(row[7], "0");
        EXPECT_EQ(row[8], std::to_string(lines_of(files[name + "/extinctx.dat"]).size()));
        EXPECT_EQ(std::stoi(row[8]) + std::stoi(row[11]), std::stoi(row[5]));
        char reported[64];
        std::snprintf(reported, sizeof reported, " Extinction probability = %3.3f", std::stod(row[9]));
        EXPECT_NE(files[name + "/datax.dat"].find(reported), std::string::npos) << name;
    }
}

// The example answers of every program, and the headline values of their runs: the
// README quotes the path ends and the outbreakfate and gainlossdieout endings; the other
// values are the last lines of the grid and path files and the report's count of survivors.
struct HeadlineCase {
    const char* program;
    const char* answers;
    std::vector<std::string> values; // "mean of FILE": the mean of the numbers in FILE
};

// Sweeps the one-line plan of each case, so runs.tsv has a header and a single row, and compares
// the last fields of that row with the expected values as text. A value is thus held to its exact
// digits, and an empty string means that the field must be there but empty.
TEST(Sweep, HeadlineValuesOfEveryProgram)
{
    const HeadlineCase cases[] = {
        {"yulepath", "1 1 1 1", {"1.077", "6"}},
        {"gainlosspath", "1 1 1 1 1", {"1.549", "2"}},
        {"logisticpath", "10 1 10 1 1", {"5.478", "10"}},
        {"outbreakpath", "10 2 1 1 1", {"1.07202221", "0"}},
        {"markovpath", "1 0.25 0.5 0.25 1 1 1", {"1.204", "1"}},
        {"markovscaled", "1 0.25 0.5 0.25 3 5 1", {"3.071987", "0.958652"}},
        {"gainlossdieout", "1 2 1000 1 1000 5 1", {"5", "1", "mean of extinctx.dat"}},
        {"markovdieout", "1 0.3 0.4 0.2 10 1 1000 500 1", {"171", "0.342", "mean of extinctx.dat"}},
        {"outbreakfate",
         "2 1 1 10 20 1",
         {"10", "0.5", "mean of extinctx.dat", "10", "0.5", "mean of epidemicx.dat"}},
        {"markovlimit", "1 0.25 0.5 0.25 2 1 500 1", {"384", "0.768", "mean of distx.dat"}},
        {"markovmean", "1 0.25 0.5 0.25 2 5 200 1", {"20.75"}},
        {"twolawmean", "50 1 0.25 0.5 0.25 0.5 0.3 0.1 3 5 200 1", {"39", "39"}},
        {"lifespanmean", "2 0.2 0.2 0.3 0.2 3 10 1000 1", {"124.702"}},
        {"lifespanpath", "2 0.2 0.2 0.3 0.2 3 10 1", {"77"}},
        {"broodpath", "1.5 0.1 0.2 0.4 0.2 3 10 1", {"2342"}},
        // With p(0) = 1 every sample dies out before T: the average at T is 0, and the
        // conditional average, which stops at the first grid time with no sample alive,
        // has no value at T.
        {"twolawmean", "50 1 1 0 0 1 0 0 30 5 20 1", {"0", ""}},
        // A time span of 0: no sample dies out, and the mean time of none is left empty.
        {"gainlossdieout", "1 1 0 5 1000 3 1", {"0", "0", ""}},
    };
    for (const HeadlineCase& c : cases) {
        fs::path folder = folder_with_plan(std::string(c.answers) + "\n");
        ToolRun run = runsweep(folder, std::string(c.program) + " plan out --jobs 1");
        ASSERT_EQ(run.status, 0) << c.program << ": " << run.errors;
        std::vector<std::string> lines = lines_of(read_file(folder / "out/runs.tsv"));
        ASSERT_EQ(lines.size(), 2u) << c.program;
        std::vector<std::string> header = fields(lines[0]);
        std::vector<std::string> row = fields(lines[1]);
        ASSERT_EQ(row.size(), header.size()) << c.program;
        // Two columns, run and status, stand beside the answers and the values: outbreakfate has 2
        // + 6 + 6 = 14. The number of answers comes from the program's own --describe, so a column
        // added or lost shows here before any value is read by position.
        ASSERT_EQ(header.size(), 2 + answers_from_description(run_program(c.program, "", "", "--describe").console).size() +
                                     c.values.size())
            << c.program;
        // The values close the row, so the first is found from the end: 14 - 6 = 8 for
        // outbreakfate, with the status just before it at 7.
        std::size_t first = row.size() - c.values.size();
        EXPECT_EQ(row[first - 1], "0") << c.program;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            std::string expected = c.values[k];
            if (expected.rfind("mean of ", 0) == 0) {
                std::istringstream numbers(read_file(folder / "out/0001" / expected.substr(8)));
                double sum = 0.0;
                int count = 0;
                for (double x; numbers >> x; ++count)
                    sum += x;
                ASSERT_GT(count, 0) << c.program;
                // The doubles must be equal, not just near, so the table has to write a mean with
                // enough digits to read back as the same number.
                EXPECT_EQ(std::stod(row[first + k]), sum / count) << c.program << " " << header[first + k];
                continue;
            }
            EXPECT_EQ(row[first + k], expected) << c.program << " " << header[first + k];
        }
    }
}

// Makes the same 3 x 8 = 24 runs twice: once straight through, once cut off by SIGINT and started
// again with the same arguments. The finished trees must match byte for byte, and what the
// interruption leaves must already be a part of the finished tree.
TEST(Sweep, InterruptedAndResumedGivesTheSameAsOneRunThrough)
{
    // Runs of some tens of milliseconds, so that the interruption finds runs going.
    const char plan[] = "{1.5,2,2.5} 1 1 100 8000 {spread 8}\n";
    fs::path whole = folder_with_plan(plan);
    ASSERT_EQ(runsweep(whole, "outbreakfate plan out --jobs 2").status, 0);

    fs::path broken = folder_with_plan(plan);
    // The tool is started by fork and exec, without a shell between, so that pid is the tool's own
    // process: the signal reaches it directly and waitpid sees how it ended.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The file lies beside out, not in it, so it stays out of the trees compared below.
        int errors = open((broken / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (errors >= 0)
            dup2(errors, STDERR_FILENO);
        if (chdir(broken.c_str()) == 0)
            execl(program_path("runsweep").c_str(), "runsweep", "outbreakfate", "plan", "out", "--jobs", "2",
                  static_cast<char*>(nullptr));
        // Reached only if the folder could not be entered or the program not started. _exit leaves
        // at once, without the exit handlers and cleanup of the test process that the child is a
        // copy of.
        _exit(127);
    }
    // Wait until a run is complete and others are going.
    bool going = false;
    // Gives up after 20000 pauses of at least 1 ms, 20 seconds or more, so that a tool that never
    // starts fails the test instead of hanging it.
    for (int k = 0; k < 20000 && !going; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The sweep may not have made out yet; with an error code the checks then find nothing
        // instead of throwing.
        std::error_code error;
        bool complete = fs::exists(broken / "out/0001", error);
        bool part = false;
        for (const auto& entry : fs::directory_iterator(broken / "out", error))
            part = part || entry.path().filename().string().find(".part") != std::string::npos;
        // Both are needed: a finished run shows that there is something to keep, a .part name that
        // there is unfinished work to clear away.
        going = complete && part;
    }
    ASSERT_TRUE(going);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The tool must die of the signal itself; an exit with a status such as 130 would not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_NE(read_file(broken / "errors").find("runsweep: interrupted; "), std::string::npos);

    // What is left: complete runs only, each the same as in the sweep run through.
    std::map<std::string, std::string> reference = tree(whole / "out");
    std::map<std::string, std::string> left = tree(broken / "out");
    int complete = 0;
    for (const auto& [name, bytes] : left) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        EXPECT_EQ(name.find("failed"), std::string::npos) << name;
        EXPECT_NE(name, "runs.tsv");
        EXPECT_EQ(bytes, reference[name]) << name;
        // In a sweep's tree only a run folder such as 0001 has a path of four characters; the
        // files in it have longer ones.
        complete += name.size() == 4 ? 1 : 0;
    }
    EXPECT_GE(complete, 1);
    // All 24 would mean that the signal came too late and the resume below had nothing to do.
    EXPECT_LT(complete, 24);

    ToolRun resumed = runsweep(broken, "outbreakfate plan out --jobs 2");
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(tree(broken / "out"), reference);
}

// Follows two refused runs through three sweeps of one folder: they are set apart under failed,
// left alone by a plain restart and done again with --retry-failed. The exit status is 1 each
// time, since the runs stay failed or fail again.
TEST(Sweep, AFailedRunIsKeptApartAndTheSweepGoesOn)
{
    // No samples is refused by outbreakfate (exit 2): runs 3 and 4 fail.
    fs::path folder = folder_with_plan("2 1 1 10 {5,0} {1,2}\n");
    ToolRun run = runsweep(folder, "outbreakfate plan out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("2 of 4 runs failed"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("0003 0004"), std::string::npos) << run.errors;
    fs::path failed = folder / "out/failed/0003";
    EXPECT_EQ(read_file(failed / "answers.txt"), "2 1 1 10 0 1\n");
    EXPECT_EQ(read_file(failed / "status.txt"), "2\n");
    EXPECT_NE(read_file(failed / "stderr.txt").find("Samples"), std::string::npos);
    EXPECT_FALSE(fs::exists(failed / "datax.dat"));
    EXPECT_FALSE(fs::exists(folder / "out/0003"));
    EXPECT_TRUE(fs::exists(folder / "out/0002/datax.dat"));
    std::vector<std::string> lines = lines_of(read_file(folder / "out/runs.tsv"));
    ASSERT_EQ(lines.size(), 5u);
    // The failed run keeps its row: its number, six answers and status 2, then six empty values,
    // so that it has 14 fields like the others.
    EXPECT_EQ(lines[3], "3\t2\t1\t1\t10\t0\t1\t2\t\t\t\t\t\t");

    // Started again, the failed runs stay as they are, unless asked to be done again.
    write_text(failed / "mark", "");
    EXPECT_EQ(runsweep(folder, "outbreakfate plan out").status, 1);
    EXPECT_TRUE(fs::exists(failed / "mark"));
    EXPECT_EQ(runsweep(folder, "outbreakfate plan out --retry-failed").status, 1);
    EXPECT_FALSE(fs::exists(failed / "mark"));
    EXPECT_EQ(read_file(failed / "status.txt"), "2\n");
}

// Each plan is paired with a part of the message it must bring. All of them must end with status
// 2, a single line of errors and no out folder, even the first, whose first line is a good run:
// the whole plan is checked before the sweep starts.
TEST(Sweep, BadPlansAreRefusedBeforeAnythingRuns)
{
    // The last plan asks for 50 x 50 x 50 = 125000 runs.
    const std::pair<const char*, const char*> cases[] = {
        {"2 1 1 10 20 1\n2 1 1.5 10 20 1\n", "plan, line 2, item 3 \"1.5\": a non-integer"},
        {"2 1 1 10 20\n", "plan, line 1, item 6: missing"},
        {"2 1 1 10 20 1 1\n", "plan, line 1, item 7 \"1\": one item too many"},
        {"{1:0:0.5} 1 1 10 20 1\n", "plan, line 1, item 1 \"{1:0:0.5}\": a range's step has the wrong sign"},
        {"{1:2:0} 1 1 10 20 1\n", "item 1 \"{1:2:0}\": a range's step must not be 0"},
        {"2 1 {3..1} 10 20 1\n", "item 3 \"{3..1}\": an empty range"},
        {"b 1 1 10 20 1\n", "item 1 \"b\": neither a number nor a list, range or spread"},
        {"{1..50} 1 1 10 {1..50} {spread 50}\n", "the plan comes to more than 100000 runs"},
    };
    for (const auto& [plan, message] : cases) {
        fs::path folder = folder_with_plan(plan);
        ToolRun run = runsweep(folder, "outbreakfate plan out");
        EXPECT_EQ(run.status, 2) << plan;
        EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
        EXPECT_EQ(lines_of(run.errors).size(), 1u) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "out")) << plan;
    }
}

// The output folder is tied to its plan and program. A different one of either is refused with
// status 2 and changes nothing, while the same pair is accepted again.
TEST(Sweep, AUsedFolderTakesOnlyTheSameSweep)
{
    fs::path folder = folder_with_plan("2 1 1 10 5 {1,2}\n");
    ASSERT_EQ(runsweep(folder, "outbreakfate plan out").status, 0);
    std::map<std::string, std::string> before = tree(folder / "out");
    write_text(folder / "other", "2 1 1 10 5 {1,3}\n");
    ToolRun other_plan = runsweep(folder, "outbreakfate other out");
    EXPECT_EQ(other_plan.status, 2);
    EXPECT_NE(other_plan.errors.find("plan.txt differs from other"), std::string::npos) << other_plan.errors;
    ToolRun other_program = runsweep(folder, "gainlossdieout plan out");
    EXPECT_EQ(other_program.status, 2);
    EXPECT_NE(other_program.errors.find("a sweep of outbreakfate, not of gainlossdieout"), std::string::npos)
        << other_program.errors;
    EXPECT_EQ(tree(folder / "out"), before);
    // Done again, a complete sweep runs nothing and writes the same table.
    EXPECT_EQ(runsweep(folder, "outbreakfate plan out").status, 0);
    EXPECT_EQ(tree(folder / "out"), before);

    write_text(folder / "notes.txt", "");
    // The folder itself holds files but is not a sweep's output, so it must not be taken as one.
    ToolRun not_a_sweep = runsweep(folder, "outbreakfate plan .");
    EXPECT_EQ(not_a_sweep.status, 2);
    EXPECT_NE(not_a_sweep.errors.find("is not empty and holds no sweep"), std::string::npos) << not_a_sweep.errors;
}

// runsweep knows the programs from the catalogue beside its folder; without one it asks
// the program for its --describe and makes the same sweep. A name the catalogue does not
// hold is no program of the suite.
TEST(Sweep, WithoutACatalogueAsksTheProgram)
{
    fs::path folder = folder_with_plan("{1,2} 1 1 10 5 3\n");
    ASSERT_EQ(runsweep(folder, "outbreakfate plan out").status, 0);
    fs::create_directories(folder / "bin");
    for (const char* tool : {"runsweep", "outbreakfate"})
        fs::copy_file(program_path(tool), folder / "bin" / tool);
    std::string command = "cd " + shell_quote(folder.string()) + " && bin/runsweep outbreakfate plan copied 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_file(folder / "copied/runs.tsv"), read_file(folder / "out/runs.tsv"));

    ToolRun unknown = runsweep(folder, "plotrun plan other");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.errors.find("\"plotrun\" is not a program of the suite"), std::string::npos) << unknown.errors;
}

// Runs every command of `list` in a shell of its own, as a job array would.
void run_each_line(const std::string& list)
{
    // The shells start in the test's own working directory, not in the sweep's folder, so each
    // listed command has to find its folder by itself.
    for (const std::string& line : lines_of(list))
        std::system(line.c_str());
}

// Carries out a sweep from outside the tool in three steps: --list prints a command for each run
// still to do, shells run them, and --collect makes the table. The result must equal the tree of
// an ordinary sweep.
TEST(Sweep, ListedCommandsGiveTheSameFoldersWhateverTheFolderName)
{
    fs::path pool = folder_with_plan(SMALL_PLAN);
    ASSERT_EQ(runsweep(pool, "outbreakfate plan out --jobs 4").status, 0);

    fs::path listed = folder_with_plan(SMALL_PLAN);
    // Quotes, a variable, backquotes and spaces all mean something to a shell, so a listed command
    // that quotes the folder wrongly misses it.
    const std::string out = "it's a \"$HOME\" `x` dir";
    ToolRun list = runsweep(listed, "--list outbreakfate plan " + shell_quote(out));
    ASSERT_EQ(list.status, 0) << list.errors;
    ASSERT_EQ(lines_of(list.output).size(), 24u);
    ToolRun early = runsweep(listed, "--collect " + shell_quote(out));
    // Nothing has run yet, so collecting reports all 24 runs and must not leave a table.
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.errors.find("24 of 24 runs"), std::string::npos) << early.errors;
    EXPECT_FALSE(fs::exists(listed / out / "runs.tsv"));

    std::vector<std::string> commands = lines_of(list.output);
    run_each_line(commands[0] + "\n" + commands[5] + "\n");
    // Listed again, only the runs not yet complete.
    ToolRun rest = runsweep(listed, "--list outbreakfate plan " + shell_quote(out));
    ASSERT_EQ(lines_of(rest.output).size(), 22u);
    run_each_line(rest.output);
    ToolRun collected = runsweep(listed, "--collect " + shell_quote(out));
    EXPECT_EQ(collected.status, 0) << collected.errors;
    EXPECT_EQ(tree(listed / out), tree(pool / "out"));

    // A run made by other binaries is named.
    write_text(listed / out / "0005/version.txt", "outbreakfate (population processes) 0.9\n");
    ToolRun mixed = runsweep(listed, "--collect " + shell_quote(out));
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.errors.find("0005 (outbreakfate (population processes) 0.9)"), std::string::npos)
        << mixed.errors;
}

TEST(Sweep, GnuParallelOnThisMachineGivesTheSameFolders)
{
    if (std::system("command -v parallel > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (Debian: apt-get install parallel)";
    fs::path pool = folder_with_plan(SMALL_PLAN);
    ASSERT_EQ(runsweep(pool, "outbreakfate plan out --jobs 4").status, 0);
    fs::path spread = folder_with_plan(SMALL_PLAN);
    // The login : is parallel's name for this machine. The pipeline's status is that of parallel,
    // which is 0 only if every job succeeded.
    std::string command = "cd " + shell_quote(spread.string()) + " && " + shell_quote(program_path("runsweep")) +
                          " --list outbreakfate plan out | parallel --sshlogin : --jobs 4 > parallel.out 2> parallel.err";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(spread / "parallel.err");
    ToolRun collected = runsweep(spread, "--collect out");
    EXPECT_EQ(collected.status, 0) << collected.errors;
    EXPECT_EQ(tree(spread / "out"), tree(pool / "out"));
}

TEST(Sweep, HelpAndVersion)
{
    fs::path folder = scratch_folder();
    ToolRun version = runsweep(folder, "--version");
    std::string program = run_program("outbreakfate", "", "", "--version").console;
    EXPECT_EQ(version.status, 0);
    // Everything from the first space on must agree with outbreakfate's own line, so the tool and
    // that program have to report the same version.
    EXPECT_EQ(version.output, "runsweep" + program.substr(program.find(' ')));
    ToolRun help = runsweep(folder, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("runsweep: ", 0), 0u);
    EXPECT_NE(help.output.find("--list PROGRAM PLAN OUTDIR"), std::string::npos);
    ToolRun wrong = runsweep(folder, "outbreakfate plan");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.errors.find("expected PROGRAM PLAN OUTDIR"), std::string::npos);
    ToolRun unknown = runsweep(folder, "ls plan out");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.errors.find("\"ls\" is not a program of the suite"), std::string::npos) << unknown.errors;
}

} // namespace
