// runsweep takes its plan, its OUTDIR and the run folders it collects as outside input:
// a folder name cannot add a command to what it lists or writes for the shell, a plan
// or a result file that is not a regular file is refused without waiting on it, and a
// damaged result file fails its run rather than counting as a value.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "sweep.h"
#include "sweep_support.h"

namespace fs = std::filesystem;

namespace {

// runsweep as runsweep() starts it, ended after 20 s: a reader that waits on a FIFO
// shows as status 124.
ToolRun bounded_runsweep(const fs::path& folder, const std::string& arguments)
{
    std::string command = "cd " + shell_quote(folder.string()) + " && timeout 20 " +
                          shell_quote(program_path("runsweep")) + " " + arguments + " > out.txt 2> err.txt < /dev/null";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), read_file(folder / "out.txt"),
            read_file(folder / "err.txt")};
}

TEST(HostileSweep, AFolderNameCannotAddACommand)
{
    fs::path folder = folder_with_plan("2 1 1 10 5 {1,2}\n");
    const std::string out = "x\ntouch PWNED #";
    for (const char* mode : {"--list", "--slurm"}) {
        ToolRun run = runsweep(folder, std::string(mode) + " outbreakfate plan " + shell_quote(out));
        EXPECT_EQ(run.status, 2) << mode;
        EXPECT_EQ(run.output, "") << mode;
        EXPECT_NE(run.errors.find("holds a line end or another control character"), std::string::npos) << run.errors;
        EXPECT_EQ(lines_of(run.errors).size(), 1u) << run.errors;
        EXPECT_FALSE(fs::exists(folder / out)) << mode;
    }
    // Whatever else a name holds, the list runs through a shell one line a command.
    const std::string odd = "it's $(touch PWNED) `touch PWNED`; touch PWNED";
    ToolRun list = runsweep(folder, "--list outbreakfate plan " + shell_quote(odd));
    ASSERT_EQ(list.status, 0) << list.errors;
    for (const std::string& line : lines_of(list.output))
        EXPECT_EQ(std::system(("cd " + shell_quote(folder.string()) + " && " + line).c_str()), 0) << line;
    EXPECT_FALSE(fs::exists(folder / "PWNED"));
    EXPECT_TRUE(fs::exists(folder / odd / "0002/datax.dat"));
}

TEST(HostileSweep, APlanThatIsNoRegularFileIsRefused)
{
    fs::path folder = folder_with_plan("2 1 1 10 5 {1,2}\n");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const char* plan : {"folder", "fifo", "/dev/zero"}) {
        ToolRun run = bounded_runsweep(folder, std::string("outbreakfate ") + plan + " out");
        EXPECT_EQ(run.status, 2) << plan;
        EXPECT_NE(run.errors.find(std::string("the plan ") + plan + " is not a regular file"), std::string::npos)
            << run.errors;
        EXPECT_EQ(lines_of(run.errors).size(), 1u) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "out")) << plan;
    }
}

TEST(HostileSweep, ADamagedResultFileFailsItsRun)
{
    fs::path folder = folder_with_plan("1 1 30 3 1000 20 {1,2,3,4}\n");
    ASSERT_EQ(runsweep(folder, "gainlossdieout plan out").status, 0);
    write_text(folder / "out/0001/extinctx.dat", "garbage\n");
    write_text(folder / "out/0002/extinctx.dat", "1.000\n1e999\n");
    fs::remove(folder / "out/0003/extinctx.dat");
    ASSERT_EQ(mkfifo((folder / "out/0003/extinctx.dat").c_str(), 0600), 0);
    ToolRun run = bounded_runsweep(folder, "--collect out");
    EXPECT_EQ(run.status, 1) << run.errors;
    const char* named[] = {"0001/extinctx.dat line 1 \"garbage\" is not a finite number",
                           "0002/extinctx.dat line 2 \"1e999\" is not a finite number",
                           "0003/extinctx.dat is not a regular file"};
    for (const char* text : named)
        EXPECT_NE(run.errors.find(text), std::string::npos) << run.errors;
    EXPECT_EQ(lines_of(run.errors).size(), 3u) << run.errors;
    std::vector<std::string> lines = lines_of(read_file(folder / "out/runs.tsv"));
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::string> header = fields(lines[0]);
    std::size_t status = 0;
    while (status < header.size() && header[status] != "status")
        ++status;
    ASSERT_LT(status, header.size());
    for (int run_number = 1; run_number <= 4; ++run_number) {
        std::vector<std::string> row = fields(lines[run_number]);
        EXPECT_EQ(row[status], run_number == 4 ? "0" : "1") << lines[run_number];
        // A failed run has no headline values.
        EXPECT_EQ(row.back() == "", run_number != 4) << lines[run_number];
    }
}

// A link planted at the name under which runsweep writes runs.tsv before it takes its
// name (".runs.tsv.part.HOST.PID") is not written through: the table is written in
// OUTDIR and the file the link leads to is left as it was.
TEST(HostileSweep, ALinkAtATemporaryNameIsNotFollowed)
{
    fs::path folder = folder_with_plan("2 1 1 10 5 {1,2}\n");
    ASSERT_EQ(runsweep(folder, "outbreakfate plan out").status, 0);
    std::string table = read_file(folder / "out/runs.tsv");
    fs::remove(folder / "out/runs.tsv");
    fs::path target = scratch_folder() / "target";
    write_text(target, "kept\n");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    HeldRun run = start_held_run("runsweep", folder, {"--collect", "out"});
    fs::create_symlink(target, folder / "out" / (".runs.tsv.part." + std::string(host) + "." + std::to_string(run.pid)));
    EXPECT_EQ(release_held_run(run), 0);
    EXPECT_EQ(read_file(target), "kept\n");
    EXPECT_FALSE(fs::is_symlink(folder / "out/runs.tsv"));
    EXPECT_EQ(read_file(folder / "out/runs.tsv"), table);
}

} // namespace
