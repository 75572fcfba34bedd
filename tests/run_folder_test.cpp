// A run completes or leaves its folder as it was: interrupted, failed and stopped runs,
// files that cannot take their names, two runs in one folder, names that are links, and
// answers that are not whole numbers.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// markovlimit writes one console item per sample; two million of them fill any pipe
// long before the run ends, so a run whose output nobody reads blocks with its files open.
constexpr const char* ENDLESS_ITEMS = "1 0.5 0.5 0 1 0 2000000 1";
constexpr const char* EARLIER = "earlier run\n";

struct Spawned {
    pid_t pid;
    int output; // read end of the program's standard output
};

void write_text(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Starts `program` in `folder` with `answers` on standard input and its standard output
// on a pipe that nobody reads.
Spawned spawn_blocked(const std::string& program, const fs::path& folder, const std::string& answers)
{
    write_text(folder.parent_path() / (folder.filename().string() + ".answers"), answers);
    std::string answers_file = folder.string() + ".answers";
    std::string binary = program_path(program);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(answers_file.c_str(), O_RDONLY);
        int err = open((folder.string() + ".errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(pipe_ends[1], 1);
        dup2(err, 2);
        close(pipe_ends[0]);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    return Spawned{pid, pipe_ends[0]};
}

// Waits (up to a generous bound) until the run's temporary files exist and the pipe
// has stopped filling: the run is then blocked with its files open.
bool wait_until_blocked(const Spawned& run, const fs::path& folder)
{
    int last = -1;
    int unchanged = 0;
    for (int tries = 0; tries < 3000; ++tries) {
        int queued = 0;
        ioctl(run.output, FIONREAD, &queued);
        unchanged = queued == last ? unchanged + 1 : 0;
        last = queued;
        bool temporaries = false;
        for (const auto& entry : fs::directory_iterator(folder))
            temporaries = temporaries || entry.path().filename().string().find(".run-") != std::string::npos;
        if (queued > 4096 && unchanged >= 3 && temporaries)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int wait_for(const Spawned& run)
{
    int status = 0;
    waitpid(run.pid, &status, 0);
    close(run.output);
    return status;
}

void leave_earlier_files(const fs::path& folder)
{
    write_text(folder / "datax.dat", EARLIER);
    write_text(folder / "distx.dat", EARLIER);
}

void expect_earlier_files(const fs::path& folder)
{
    EXPECT_EQ(read_file(folder / "datax.dat"), EARLIER);
    EXPECT_EQ(read_file(folder / "distx.dat"), EARLIER);
    EXPECT_EQ(names_in(folder), "datax.dat distx.dat");
}

TEST(RunFolder, AnInterruptedRunLeavesTheEarlierFilesAndDiesByItsSignal)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        fs::path folder = scratch_folder();
        leave_earlier_files(folder);
        Spawned run = spawn_blocked("markovlimit", folder, ENDLESS_ITEMS);
        ASSERT_TRUE(wait_until_blocked(run, folder)) << "the run never blocked";
        kill(run.pid, signal_number);
        int status = wait_for(run);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal_number << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        expect_earlier_files(folder);
    }
}

TEST(RunFolder, AClosedOutputPipeEndsTheRunBySigpipeWithoutATrace)
{
    fs::path folder = scratch_folder();
    leave_earlier_files(folder);
    Spawned run = spawn_blocked("markovlimit", folder, ENDLESS_ITEMS);
    close(run.output);
    int status = 0;
    waitpid(run.pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    expect_earlier_files(folder);
}

TEST(RunFolder, ASecondRunInAFolderInUseTouchesNothing)
{
    fs::path folder = scratch_folder();
    leave_earlier_files(folder);
    Spawned first = spawn_blocked("markovlimit", folder, ENDLESS_ITEMS);
    ASSERT_TRUE(wait_until_blocked(first, folder));
    std::string before = names_in(folder);

    std::string second = "cd '" + folder.string() + "' && echo '1 0.25 0.5 0.25 1 1 5 1' | '" +
                         program_path("markovlimit") + "' > /dev/null 2> ../second.errors";
    int raw = std::system(second.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    std::string errors = read_file(folder.parent_path() / "second.errors");
    EXPECT_NE(errors.find("the folder " + fs::canonical(folder).string() + " is in use by another run"),
              std::string::npos)
        << errors;
    EXPECT_EQ(names_in(folder), before);

    kill(first.pid, SIGTERM);
    wait_for(first);
    expect_earlier_files(folder);
}

TEST(RunFolder, FailedAndStoppedRunsLeaveTheEarlierFiles)
{
    const FileCase cases[] = {
        // A write past the file-size limit, a full device, and a size beyond 32 bits.
        {"ulimit -f 1", "cannot write samplex.dat: File too large"},
        {"rm samplex.dat; ln -s /dev/full samplex.dat", "cannot write samplex.dat: No space left on device"},
    };
    const std::string earlier = "echo 'earlier run' > datax.dat; echo 'earlier run' > samplex.dat";
    for (const FileCase& c : cases) {
        RunResult run = expect_file_failure("markovpath", "1 0 0 1 3 10 1", earlier + "; " + c.setup,
                                            c.expected);
        EXPECT_EQ(read_file(run.folder / "datax.dat"), EARLIER) << c.setup;
    }
    RunResult stopped = run_program("yulepath", "1 1 2147483647 1", earlier);
    EXPECT_EQ(stopped.status, 2);
    EXPECT_NE(stopped.errors.find(": -: the population size passed 2147483647"), std::string::npos) << stopped.errors;
    EXPECT_EQ(read_file(stopped.folder / "datax.dat"), EARLIER);
    EXPECT_EQ(read_file(stopped.folder / "samplex.dat"), EARLIER);
    EXPECT_EQ(files_left(stopped), "datax.dat samplex.dat");
}

TEST(RunFolder, EveryFileThatCannotBeWrittenFailsWithItsName)
{
    // Every program on its example and every file its description lists. A folder of the
    // file's name is found before the first file is created, so an earlier report stays;
    // a full device fails the file at its first write.
    for (const char* program : SUITE_PROGRAMS) {
        std::vector<std::string> files = describe_program(program).files;
        ASSERT_FALSE(files.empty()) << program << " --describe lists no file";
        std::string answers = example_answers(program);
        RunResult usual = run_program(program, answers);
        ASSERT_EQ(usual.status, 0) << program << usual.errors;
        for (const std::string& file : files) {
            SCOPED_TRACE(std::string(program) + ", " + file);
            bool report = file == "datax.dat";
            std::string earlier = report ? "" : "echo 'earlier run' > datax.dat && ";
            RunResult folder = expect_file_failure(program, answers, earlier + "mkdir " + file, "cannot create " + file);
            if (!report) {
                std::string left = file < "datax.dat" ? file + " datax.dat" : "datax.dat " + file;
                EXPECT_EQ(files_left(folder), left);
                EXPECT_EQ(read_file(folder.folder / "datax.dat"), EARLIER);
            } else {
                EXPECT_EQ(files_left(folder), "datax.dat");
            }
            EXPECT_NE(read_file(usual.folder / file), "") << "the example writes nothing that could fail";
            expect_file_failure(program, answers, "ln -s /dev/full " + file,
                                "cannot write " + file + ": No space left on device");
        }
    }
}

TEST(RunFolder, AWritePastTheFileSizeLimitNamesTheFile)
{
    // A limit of one block lets the report through and stops a result file part way:
    // paths of several hundred jumps, and a thousand samples of a line each.
    struct Limited {
        const char* program;
        const char* answers;
        const char* file;
    };
    const Limited cases[] = {
        {"yulepath", "1 9 1 1", "samplex.dat"},
        {"gainlosspath", "2 1 3 5 1", "samplex.dat"},
        {"logisticpath", "300 1 10 1 1", "samplex.dat"},
        {"outbreakpath", "300 3 1 1 3", "samplex.dat"},
        {"gainlossdieout", "1 2 1 0 10 1000 1", "extinctx.dat"},
        {"outbreakfate", "2 1 0 10 1000 1", "extinctx.dat"},
    };
    for (const Limited& c : cases)
        expect_file_failure(c.program, c.answers, "ulimit -f 1",
                            std::string("cannot write ") + c.file + ": File too large");
}

TEST(RunFolder, AFileThatCannotTakeItsNamePutsBackTheFilesRenamedBeforeIt)
{
    // The files take their names in the order written, the run record after them and the
    // report last; lifespanpath writes four and its record, and the earlier run left three.
    const std::string earlier = "for f in datax.dat samplex.dat agex.dat; do echo 'earlier run' > $f; done";
    for (const char* file : {"samplex.dat", "liferemainx.dat", "agex.dat", "run.json", "datax.dat"}) {
        std::string failing = std::string("export LD_PRELOAD='") + FAILING_RENAME + "' FAIL_RENAME_ONTO=" + file +
                              " ASAN_OPTIONS=verify_asan_link_order=0; " + earlier;
        RunResult run = expect_file_failure("lifespanpath", example_answers("lifespanpath"), failing,
                                            std::string("cannot write ") + file + ": Input/output error");
        EXPECT_EQ(files_left(run), "agex.dat datax.dat samplex.dat") << file;
        for (const char* kept : {"datax.dat", "samplex.dat", "agex.dat"})
            EXPECT_EQ(read_file(run.folder / kept), EARLIER) << kept << " after " << file << " failed";
    }
}

TEST(RunFolder, ANameThatIsALinkIsWrittenThroughAndStaysALink)
{
    RunResult run = run_program("yulepath", "1 1 1 1",
                                "mkdir elsewhere && echo old > elsewhere/target && ln -s elsewhere/target samplex.dat");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::is_symlink(run.folder / "samplex.dat"));
    EXPECT_EQ(read_file(run.folder / "elsewhere/target"),
              read_fixture("birthdeath/fixtures/yulepath/reference/samplex.dat"));
    EXPECT_EQ(files_left(run), "datax.dat elsewhere run.json samplex.dat");
    RunResult listing{0, "", "", run.folder / "elsewhere"};
    EXPECT_EQ(files_left(listing), "target");
}

TEST(RunFolder, ReplacedFilesKeepTheirPermissionsAndStaleTemporariesAreRemoved)
{
    RunResult run = run_program("yulepath", "1 1 1 1",
                                "echo old > samplex.dat && chmod 640 samplex.dat && "
                                "echo stale > .datax.dat.run-999999 && echo stale > .samplex.dat.kept-999999 && "
                                "echo mine > .notes");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(fs::status(run.folder / "samplex.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(files_left(run), ".notes datax.dat run.json samplex.dat");
}

TEST(Answers, AnAnswerIsOneWholeItem)
{
    const Case cases[] = {
        // An integer is a sign and digits only: the rest of the item is never handed on.
        {"10.5 2 10 1 7", "cannot read Carrying capacity: expected an integer, found \"10.5\""},
        {"3000 2 10 1 1e5", "cannot read Random number seed: expected an integer, found \"1e5\""},
        {"3000 2 10 12abc 7", "cannot read Initial size of the process: expected an integer, found \"12abc\""},
        // A real is what the conversion takes as the whole item.
        {"3000 1,5 10 1 7", "cannot read Birth rate: expected a number, found \"1,5\""},
        {"3000 2x 10 1 7", "cannot read Birth rate: expected a number, found \"2x\""},
        {"3000 2 10 1", "cannot read Random number seed: expected an integer, found the end of input"},
    };
    for (const Case& c : cases)
        expect_unreadable("logisticpath", c.answers, c.expected);
}

TEST(Answers, HexAndSignedFormsKeepTheirMeaning)
{
    // 0x1p0 and +1 are both 1: the same run as the reference answers "1 1 1 1".
    RunResult run = run_program("yulepath", "0x1p0 +1 +1 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(run.folder / "samplex.dat"), read_fixture("birthdeath/fixtures/yulepath/reference/samplex.dat"));
}

} // namespace
