// Folders whose answers no program wrote, or wrote only at the edge of what it takes:
// the pictures refuse an answer the program would have refused (one line naming the
// file and the value), and draw every other one, leaving out with a note the theory
// that cannot be had within its bounds; never a crash and never minutes of work.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>

#include "run_program.h"
#include "series_support.h"

namespace fs = std::filesystem;
using namespace plot;

namespace {

// A shell command that sets the value of the answer `key` in run.json.
std::string set_record(const std::string& key, const std::string& value)
{
    return "sed -i '/\"key\": \"" + key + "\"/s/\"value\": [^,}]*/\"value\": " + value + "/' run.json";
}

struct Folder {
    const char* program;
    std::string answers; // "" for the program's example
    std::string setup;   // shell text run in the run's folder
};

Drawing drawing_after(const Folder& folder)
{
    RunResult run = run_program(folder.program, folder.answers.empty() ? example_answers(folder.program) : folder.answers);
    EXPECT_EQ(run.status, 0) << folder.program << ": " << run.errors;
    EXPECT_EQ(std::system(("cd '" + run.folder.string() + "' && " + folder.setup).c_str()), 0) << folder.setup;
    return drawing_of(run.folder);
}

TEST(HostileFolders, AnswersNoProgramTakesAreRefusedNamingTheFileAndValue)
{
    const std::pair<Folder, const char*> cases[] = {
        {{"gainlosspath", "", set_record("N0", "1.5")},
         "run.json: the answer N0 is 1.5, not an integer from -2147483648 to 2147483647"},
        {{"yulepath", "", set_record("N0", "1e300")}, "run.json: the answer N0 is 1e+300, not an integer"},
        {{"markovpath", "", "sed -i '/\"key\": \"law\"/s/\"law\": \\[[^]]*\\]/\"law\": [\"nan\", 0, 0.5, 0.25, 0.25]/' run.json"},
         "run.json: the answer law has the probability nan for p(0)"},
        {{"lifespanpath", "", set_record("T", "\"inf\"")},
         "run.json: the answer T is inf, not a finite number in single precision"},
        {{"gainlosspath", "", "perl -0pi -e 's/\"files\": \\[.*?\\]/\"files\": []/s' run.json"},
         "run.json: not the record of a run of the suite: it lists no files"},
        {{"markovmean", "", "rm run.json && sed -i 's/Samples = .*/Samples = 1e10/' datax.dat"},
         "datax.dat: the answer S is 10000000000, not an integer"},
        {{"yulepath", "", "rm run.json && printf '1\\0 1 1 617411863\\n' > answers.txt"},
         "answers.txt holds a NUL byte"},
        {{"lifespanpath", "", "printf '1e308\\n0.5\\n' > agex.dat && printf '0.5\\n0.5\\n' > liferemainx.dat"},
         "agex.dat, line 1: not a number in single precision"},
    };
    for (const auto& [folder, message] : cases) {
        Drawing drawing = drawing_after(folder);
        EXPECT_EQ(drawing.problem.status, 2) << folder.setup;
        EXPECT_EQ(drawing.problem.message.rfind(message, 0), 0u) << folder.setup << ": " << drawing.problem.message;
        EXPECT_EQ(drawing.problem.message.find('\n'), std::string::npos);
    }
}

TEST(HostileFolders, EdgeAnswersDrawWithTheTheoryLeftOutWhereItCannotBeHad)
{
    struct Case {
        Folder folder;
        const char* file;
        const char* note; // the note that says why the theory is left out; "" for a drawing with it
    };
    const Case cases[] = {
        // The size law's states from a negative size, and its steps at a rate of 1e9.
        {{"markovlimit", "", "rm run.json && sed -i 's/Initial population size = 1/Initial population size = -1/' datax.dat"},
         "distx.dat", "no exact law: the forward equations at these answers pass the work"},
        {{"markovlimit", "", set_record("rate", "1e9")}, "distx.dat", "no exact law"},
        // The renewal equation's grid up to T = 1e9.
        {{"lifespanmean", "", set_record("T", "1e9")}, "averagex.dat", "no expected size: the renewal equation"},
        // 2^31 - 1 ancestors: the exact curve from powers of two of one line's law.
        {{"gainlossdieout", "", set_record("N0", "2147483647")}, "extinctx.dat", ""},
        // What the programs themselves take: an infinite time in the report, and the
        // smallest initial size.
        {{"markovdieout", "1 0.5 0.2 0.2 inf 1 100 20 1", "rm run.json"}, "extinctx.dat", ""},
        {{"outbreakpath", "200 2 1 -2147483648 1", "rm run.json"}, "samplex.dat", ""},
    };
    for (const Case& c : cases) {
        Drawing drawing = drawing_after(c.folder);
        ASSERT_EQ(drawing.problem.status, 0) << c.folder.setup << ": " << drawing.problem.message;
        for (const Picture& picture : drawing.pictures)
            EXPECT_TRUE(std::isfinite(picture.x_low) && std::isfinite(picture.x_high)) << c.folder.setup;
        const Picture& picture = picture_of(drawing, c.file);
        if (*c.note != '\0') {
            EXPECT_TRUE(has_note(picture, c.note)) << c.folder.program << " " << c.folder.setup;
            EXPECT_EQ(series_of(picture, Role::theory), nullptr) << c.folder.setup;
        } else {
            EXPECT_TRUE(picture.empty.empty()) << picture.empty;
        }
    }
}

// A genuine sweep whose headline is the same in every run (no extinction with no
// deaths), or empty in every run (no mean time of no extinction), draws every picture.
TEST(HostileFolders, ASweepWithConstantAndEmptyColumnsDrawsEveryPicture)
{
    NEED_GNUPLOT();
    fs::path folder = scratch_folder();
    std::ofstream(folder / "plan") << "{1,2} 0 1 3 100 10 {spread 2}\n";
    std::string in = "cd '" + folder.string() + "' && ";
    ASSERT_EQ(std::system((in + "'" + program_path("runsweep") + "' gainlossdieout plan out > /dev/null").c_str()), 0);
    int raw = std::system((in + "'" + program_path("plotrun") + "' out > plotrun.out 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << read_file(folder / "plotrun.out");
    for (const char* column : {"extinct", "extinct_share", "extinct_mean_time"}) {
        EXPECT_TRUE(fs::file_size(folder / "out" / (std::string(column) + ".png")) > 0) << column;
        EXPECT_TRUE(fs::file_size(folder / "out" / (std::string(column) + ".svg")) > 0) << column;
    }
}

// The answers a run was given, with the comments the programs skip, give the exact
// answers of answers.txt.
TEST(HostileFolders, AnswersWithCommentsAreReadAsTheProgramsReadThem)
{
    Drawing drawing = drawing_after({"yulepath", "1 1 1 1",
                                     "rm run.json && printf '# yulepath\\n1 # rate\\n1#time\\n  1 ##size\\n1\\n' > answers.txt"});
    ASSERT_EQ(drawing.problem.status, 0) << drawing.problem.message;
    const Series* theory = series_of(picture_of(drawing, "samplex.dat"), Role::theory);
    ASSERT_NE(theory, nullptr);
    EXPECT_NE(theory->label.find("the exact answers of answers.txt"), std::string::npos) << theory->label;
}

// A sweep's table holds each answer as the program read it: an integer that is not one
// is refused, naming its line and column.
TEST(HostileFolders, ASweepTableWithAnAnswerNoProgramTakesIsRefused)
{
    fs::path folder = scratch_folder();
    std::ofstream(folder / "plan") << "{1,2} 1 1 3 100 10 {spread 2}\n";
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && '" + program_path("runsweep") +
                           "' gainlossdieout plan out > /dev/null 2>&1")
                              .c_str()),
              0);
    // N0, the fourth answer, in the fifth column of the second run.
    ASSERT_EQ(std::system(("cd '" + folder.string() + "/out' && awk -F'\\t' -v OFS='\\t' "
                           "'NR == 3 { $5 = \"1e300\" } { print }' runs.tsv > t && mv t runs.tsv")
                              .c_str()),
              0);
    Drawing drawing = drawing_of(folder / "out");
    EXPECT_EQ(drawing.problem.status, 2);
    EXPECT_EQ(drawing.problem.message.find("runs.tsv, line 3: column 5 (N0): not an integer"), 0u)
        << drawing.problem.message;
}

} // namespace
