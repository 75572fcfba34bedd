// plotrun as a user runs it: on every example run, on folders whose names a shell would
// misread, and on folders it must refuse, with gnuplot or without it.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json.h"
#include "run_program.h"
#include "series_support.h"

namespace fs = std::filesystem;

namespace {


// What one run of plotrun left behind: how it ended, as a single number, and the whole text of its
// standard output and standard error.
struct Plotted {
    int status;
    std::string console;
    std::string errors;
};

// Runs plotrun on `folder` without a shell, so that any name reaches it as it is;
// `path` replaces the PATH it searches for gnuplot.
Plotted draw_plot(const fs::path& folder, const char* path = nullptr)
{
    fs::path outputs = scratch_folder();
    std::string out = (outputs / "out").string();
    std::string err = (outputs / "err").string();
    pid_t child = fork();
    if (child == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (path != nullptr)
            setenv("PATH", path, 1);
        // A plotrun that waits on a file that never ends is stopped (status 142).
        alarm(60);
        std::string binary = program_path("plotrun");
        execl(binary.c_str(), "plotrun", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), read_file(out), read_file(err)};
}

// A PNG starts with its signature and an IHDR chunk holding the width and height.
void expect_png(const fs::path& file, unsigned width, unsigned height)
{
    std::string bytes = read_file(file);
    // The fixed offsets below need a file of some length; substr throws when its start lies past
    // the end. A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_GT(bytes.size(), 1000u) << file;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
    // After the 8 signature bytes come 4 bytes of chunk length, so the chunk's type is at 12 and
    // its data, width then height, at 16 and 20.
    EXPECT_EQ(bytes.substr(12, 4), "IHDR") << file;
    // Reads four bytes, highest first. For 960 they are 0, 0, 3, 192, and 3 * 256 + 192 = 960. The
    // cast matters where char is signed: 192 would become negative and set all the upper bits.
    auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    EXPECT_EQ(word(16), width) << file;
    EXPECT_EQ(word(20), height) << file;
    // The closing chunk has no data: 4 bytes of length, 4 of type, 4 of checksum. Its type
    // therefore starts 8 bytes before the end, and a picture cut short fails here.
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << "a complete PNG ends with IEND: " << file;
}

void expect_svg(const fs::path& file)
{
    std::string text = read_file(file);
    EXPECT_TRUE(text.starts_with("<?xml")) << file;
    EXPECT_NE(text.find("<svg"), std::string::npos) << file;
    EXPECT_NE(text.find("</svg>"), std::string::npos) << "a complete SVG closes its element: " << file;
}

} // namespace

// Runs each program on its example answers, plots the folder, and works out from the .dat files
// which names must have been added to those there before.
TEST(Plotrun, DrawsEveryExampleRun)
{
    NEED_GNUPLOT();
    for (const char* program : SUITE_PROGRAMS) {
        RunResult run = run_program(program, example_answers(program));
        ASSERT_EQ(run.status, 0) << program;
        std::string before = files_left(run);
        Plotted plotted = draw_plot(run.folder);
        EXPECT_EQ(plotted.status, 0) << program << ": " << plotted.errors;
        // Standard error must stay empty even on success, so a mere warning, from plotrun or
        // passed on from gnuplot, fails the test.
        EXPECT_EQ(plotted.errors, "") << program;
        std::string expected = before;
        for (const auto& entry : fs::directory_iterator(run.folder)) {
            std::string name = entry.path().filename().string();
            // datax.dat gets no picture of its own. Any other .dat file must have both a PNG and
            // an SVG under its base name: samplex.dat gives samplex.png and samplex.svg.
            if (!name.ends_with(".dat") || name == "datax.dat")
                continue;
            std::string base = name.substr(0, name.size() - 4);
            expect_png(run.folder / (base + ".png"), 960, 600);
            expect_svg(run.folder / (base + ".svg"));
            expected += " " + base + ".png " + base + ".svg";
        }
        // Nothing else: no temporary picture is left behind.
        std::vector<std::string> names;
        std::string joined;
        // The new names were appended in directory order, which is unspecified, so the list is
        // split at blanks, sorted and joined again to match the form files_left returns. This
        // relies on names without blanks.
        std::istringstream in(expected);
        for (std::string name; in >> name;)
            names.push_back(name);
        std::sort(names.begin(), names.end());
        for (const auto& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        EXPECT_EQ(files_left(run), joined) << program;
    }
}

// Only the files the recognised program writes are drawn: a distx.dat left by another
// program in a markovpath folder stays undrawn.
TEST(Plotrun, LeavesOtherFilesAlone)
{
    NEED_GNUPLOT();
    RunResult run = run_program("markovpath", example_answers("markovpath"), "echo 7 > distx.dat");
    Plotted plotted = draw_plot(run.folder);
    EXPECT_EQ(plotted.status, 0) << plotted.errors;
    EXPECT_EQ(files_left(run), "datax.dat distx.dat run.json samplex.dat samplex.png samplex.svg");
}

// Links planted at the names a picture's temporary could have (the former
// ".NAME.plot-PID" and plotrun's own ".NAME.plot-PID-N") are never followed: the pictures
// are drawn in the folder and the files the links point at are left as they were.
TEST(Plotrun, PlantedLinksAtTemporaryNamesAreNotFollowed)
{
    NEED_GNUPLOT();
    RunResult run = run_program("markovpath", example_answers("markovpath"));
    fs::path outside = scratch_folder();
    HeldRun held = start_held_run("plotrun", run.folder, {"."});
    std::vector<fs::path> targets;
    for (const char* picture : {"samplex.png", "samplex.svg"}) {
        // Appended piece by piece, past g++ 12's false -Wrestrict on "." + std::string.
        std::string former = ".";
        former += picture;
        former += ".plot-";
        former += std::to_string(held.pid);
        for (int n = 0; n <= 3; ++n) {
            std::string name = n == 0 ? former : former + "-" + std::to_string(n);
            fs::path target = outside / (name.substr(1) + ".target");
            std::ofstream(target) << "kept\n";
            fs::create_symlink(target, run.folder / name);
            targets.push_back(target);
        }
    }
    EXPECT_EQ(release_held_run(held), 0);
    for (const fs::path& target : targets)
        EXPECT_EQ(read_file(target), "kept\n") << target;
    expect_png(run.folder / "samplex.png", 960, 600);
    expect_svg(run.folder / "samplex.svg");
}

// Quotes, backquotes, a dollar and a newline in the folder's name, and a file named as a
// command beside the run: gnuplot draws in the folder and runs nothing.
TEST(Plotrun, StrangeNamesDrawAndRunNothing)
{
    NEED_GNUPLOT();
    RunResult run = run_program("gainlosspath", example_answers("gainlosspath"));
    fs::path root = scratch_folder();
    // Each piece would act in a different reader: the quotes end a quoted string, the backquotes
    // and $( ) run a command in a shell, and the text after the newline is a gnuplot command.
    // There is no slash, so it stays a single folder name.
    fs::path strange = root / "it's \"a\" `touch ran-backquote` $(touch ran-dollar);\nsystem('touch ran-system')";
    fs::create_directory(strange);
    // Only the data files are copied, without run.json, so plotrun has to recognise this run from
    // the data files alone.
    for (const char* name : {"datax.dat", "samplex.dat"})
        fs::copy_file(run.folder / name, strange / name);
    // Inside a single-quoted gnuplot string this name would close the string, call system and turn
    // the rest into a comment with #.
    std::ofstream(strange / "'; system('touch ran-file') #.dat") << "1\n";
    Plotted plotted = draw_plot(strange);
    EXPECT_EQ(plotted.status, 0) << plotted.errors;
    expect_png(strange / "samplex.png", 960, 600);
    expect_svg(strange / "samplex.svg");
    // The touch commands use relative names, so a file would appear in the working directory of
    // whatever ran them; the likely ones are searched.
    for (const fs::path& folder : {root, strange, fs::current_path()})
        for (const char* ran : {"ran-backquote", "ran-dollar", "ran-system", "ran-file"})
            EXPECT_FALSE(fs::exists(folder / ran)) << folder << " " << ran;
    EXPECT_EQ(names_in(strange), "'; system('touch ran-file') #.dat datax.dat samplex.dat samplex.png samplex.svg");
}

// Each failure: one line naming the file (and the line), the exit status, and no
// picture drawn, not even of the files that were fine.
TEST(Plotrun, RefusesDamagedRunsAndDrawsNothing)
{
    struct Bad {
        const char* program;
        std::string setup; // shell text run in the run's folder after the run
        int status;
        const char* message;
    };
    const Bad bad[] = {
        {"yulepath", "rm datax.dat", 2, "datax.dat: cannot read it: No such file"},
        {"yulepath", "echo '  << A process of no program >>' > datax.dat", 2, "datax.dat, line 1: not the title"},
        {"lifespanpath", "rm agex.dat", 2, "agex.dat: missing; lifespanpath writes it"},
        {"lifespanpath", "printf '0.5\\nabc\\n' > agex.dat", 2, "agex.dat, line 2: not a number"},
        {"markovmean", "head -c 50000 averagex.dat > cut && mv cut averagex.dat", 2, "averagex.dat, line "},
        {"gainlosspath", "printf '0.000\\t 1\\n0.5\\t 1\\n0.5\\t 2' > samplex.dat", 2,
         "samplex.dat, line 3: the file ends inside this line"},
        // The example's answers with another seed: the answers of another run.
        {"gainlosspath", "rm run.json && echo '" + example_answers("gainlosspath").substr(0, example_answers("gainlosspath").rfind(' ')) +
                             " 2' > answers.txt", 2, "answers.txt, item 5: does not agree"},
        {"gainlosspath", "echo '{\"program\": \"gainlosspath\"' > run.json", 2, "run.json: not the record of a run"},
        {"gainlosspath", "sed -i 's/gainlosspath/markovpath/' run.json", 2, "not the title of a report of markovpath"},
        {"gainlosspath", "mkdir samplex.dat.d && rm samplex.dat && mv samplex.dat.d samplex.dat", 2,
         "samplex.dat: is not a regular file"},
        // Neither waited on nor read without end.
        {"gainlosspath", "rm samplex.dat && mkfifo samplex.dat", 2, "samplex.dat: is not a regular file"},
        {"gainlosspath", "rm run.json && mkfifo run.json", 2, "run.json: is not a regular file"},
        {"markovmean", "rm averagex.dat && ln -s /dev/zero averagex.dat", 2, "averagex.dat: is not a regular file"},
    };
    for (const Bad& case_ : bad) {
        RunResult run = run_program(case_.program, example_answers(case_.program));
        ASSERT_EQ(std::system(("cd '" + run.folder.string() + "' && " + case_.setup).c_str()), 0) << case_.setup;
        std::string before = files_left(run);
        Plotted plotted = draw_plot(run.folder);
        EXPECT_EQ(plotted.status, case_.status) << case_.setup;
        EXPECT_NE(plotted.errors.find(case_.message), std::string::npos) << case_.setup << ": " << plotted.errors;
        EXPECT_NE(plotted.errors.find(run.folder.string()), std::string::npos) << "names the folder too";
        EXPECT_EQ(std::count(plotted.errors.begin(), plotted.errors.end(), '\n'), 1) << plotted.errors;
        EXPECT_EQ(files_left(run), before) << case_.setup << ": nothing drawn";
    }
}

// The answers the pictures take are handed to the folder's program with --check, so a
// value only its own range rules refuse (markovlimit's negative initial size, which
// outbreakpath takes) is refused in its words, naming the file it came from. A report's
// rounded real is no proof: a rate of 0.0004 shown as 0.000 still draws.
TEST(Plotrun, RefusesAnswersTheirProgramRefusesInItsWords)
{
    const std::string record_n0 = "sed -i '/\"key\": \"N0\"/s/\"value\": [^,}]*/\"value\": -1/' run.json";
    const std::string report_n0 = "rm run.json && sed -i 's/Initial population size = 1/Initial population size = -1/' datax.dat";
    struct Folder {
        const char* program;
        std::string answers;
        std::string setup;
        const char* message; // "" for a folder that draws
    };
    const Folder cases[] = {
        {"markovlimit", "", record_n0,
         "run.json: the answer N0, refused by markovlimit: Initial population size -1 is negative: it must be 0 or "
         "more"},
        {"markovlimit", "", report_n0, "datax.dat: the answer N0, refused by markovlimit: Initial population size -1"},
        {"markovlimit", "", report_n0 + " && echo '1 0.25 0.5 0.25 2 -1 2000 617411863' > answers.txt",
         "answers.txt: the answer N0, refused by markovlimit: Initial population size -1"},
        {"outbreakpath", "200 2 1 -1 617411863", "true", ""},
        {"markovlimit", "0.0004 0.25 0.5 0.25 2 1 20 1", "rm run.json", ""},
    };
    for (const Folder& c : cases) {
        RunResult run = run_program(c.program, c.answers.empty() ? example_answers(c.program) : c.answers);
        ASSERT_EQ(run.status, 0) << c.program << ": " << run.errors;
        ASSERT_EQ(std::system(("cd '" + run.folder.string() + "' && " + c.setup).c_str()), 0) << c.setup;
        std::string before = files_left(run);
        RunResult tables = run_program("plotrun", "", "", "--series '" + run.folder.string() + "'");
        EXPECT_EQ(files_left(run), before) << c.setup;
        if (*c.message == '\0') {
            EXPECT_EQ(tables.status, 0) << c.setup << ": " << tables.errors;
            continue;
        }
        EXPECT_EQ(tables.status, 2) << c.setup;
        EXPECT_EQ(tables.errors.find("plotrun: " + run.folder.string() + "/" + c.message), 0u) << tables.errors;
        EXPECT_EQ(std::count(tables.errors.begin(), tables.errors.end(), '\n'), 1) << tables.errors;
        EXPECT_EQ(tables.console, "");
    }
}

// A sweep's finished runs are checked the same way; a failed run's answers may be ones
// its program refused (runsweep records its status 2), so they are not.
TEST(Plotrun, RefusesASweepWhoseFinishedRunItsProgramRefuses)
{
    fs::path folder = scratch_folder();
    std::ofstream(folder / "plan") << "{1,2} 1 1 3 100 10 {spread 2}\n";
    std::string in = "cd '" + folder.string() + "' && ";
    ASSERT_EQ(std::system((in + "'" + program_path("runsweep") + "' gainlossdieout plan out > /dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((in + "cp -r out failed").c_str()), 0);
    // N0 (column 5) of the second run set to -1: as it finished, and as a run refused.
    const std::pair<const char*, const char*> edits[] = {{"out", "$5 = \"-1\""},
                                                         {"failed", "$5 = \"-1\"; $9 = \"2\"; $10 = $11 = $12 = \"\""}};
    for (const auto& [sweep, edit] : edits)
        ASSERT_EQ(std::system((in + "cd " + sweep + " && awk -F'\\t' -v OFS='\\t' 'NR == 3 { " + edit +
                               " } { print }' runs.tsv > t && mv t runs.tsv")
                                  .c_str()),
                  0)
            << edit;
    RunResult refused = run_program("plotrun", "", "", "--series '" + (folder / "out").string() + "'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("out/runs.tsv, line 3: the answer N0, refused by gainlossdieout: Initial size of "
                                  "the process -1 is negative"),
              std::string::npos)
        << refused.errors;
    RunResult drawn = run_program("plotrun", "", "", "--series '" + (folder / "failed").string() + "'");
    EXPECT_EQ(drawn.status, 0) << drawn.errors;
}

// The test plays the running program by holding the lock itself. gnuplot is not needed, since
// plotrun has to stop before any drawing.
TEST(Plotrun, WaitsForARunStillWriting)
{
    RunResult run = run_program("yulepath", example_answers("yulepath"));
    // A running program holds this lock on its folder while it writes.
    int folder = open(run.folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // flock belongs to one opening of the folder, so plotrun conflicts with it when it opens the
    // folder anew, even though the child inherits this descriptor. LOCK_NB makes the test fail
    // rather than hang if the lock is already taken.
    ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
    // The lock is released only after this returns, so plotrun must report and exit while it is
    // held; waiting for the release would hang the test.
    Plotted plotted = draw_plot(run.folder);
    close(folder);
    EXPECT_EQ(plotted.status, 1);
    EXPECT_NE(plotted.errors.find("a run is still writing in the folder"), std::string::npos) << plotted.errors;
    EXPECT_EQ(files_left(run), "datax.dat run.json samplex.dat");
}

// A scratch folder as the whole PATH hides an installed gnuplot, so the test gives the same result
// on machines with and without one.
TEST(Plotrun, SaysSoWithoutGnuplot)
{
    RunResult run = run_program("yulepath", example_answers("yulepath"));
    fs::path empty = scratch_folder();
    Plotted plotted = draw_plot(run.folder, empty.c_str());
    EXPECT_EQ(plotted.status, 2);
    EXPECT_EQ(plotted.errors, "plotrun: gnuplot is not installed (Debian: apt-get install gnuplot-nox); nothing drawn\n");
    EXPECT_EQ(files_left(run), "datax.dat run.json samplex.dat");
}

// gnuplot failing, or a picture that cannot take its name: exit 1 naming the picture,
// an earlier picture kept whole and no temporary picture left.
TEST(Plotrun, PictureFailuresKeepEarlierPictures)
{
    NEED_GNUPLOT();
    RunResult run = run_program("yulepath", example_answers("yulepath"));
    // Text that is no PNG, so that any overwriting shows in the comparison below.
    std::ofstream(run.folder / "samplex.png") << "an earlier picture";
    fs::path bin = scratch_folder();
    // A gnuplot that fails. The unnamed stream closes at the end of the statement, so the script
    // is fully written before it is started.
    std::ofstream(bin / "gnuplot") << "#!/bin/sh\ncat > /dev/null\necho 'gnuplot: cannot draw' >&2\nexit 1\n";
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started.
    fs::permissions(bin / "gnuplot", fs::perms::owner_all);
    Plotted failed = draw_plot(run.folder, bin.c_str());
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.errors.find("gnuplot could not draw " + run.folder.string() + "/samplex.png"), std::string::npos)
        << failed.errors;
    EXPECT_EQ(read_file(run.folder / "samplex.png"), "an earlier picture");
    EXPECT_EQ(files_left(run), "datax.dat run.json samplex.dat samplex.png");

    // A folder holds the picture's name, and a file cannot replace a folder. The installed gnuplot
    // is used this time, so drawing works and only putting the picture in place fails.
    fs::create_directory(run.folder / "samplex.svg");
    Plotted blocked = draw_plot(run.folder);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.errors.find("cannot write the picture " + run.folder.string() + "/samplex.svg"),
              std::string::npos)
        << blocked.errors;
    EXPECT_EQ(files_left(run).find(".plot-"), std::string::npos) << files_left(run);
}

// plotrun --series writes what each picture of an example draws as tables: a picture
// line, per series its line, its header and a row per point, and its notes, blocks apart
// by a blank line; no gnuplot is needed and no file is written.
TEST(Plotrun, SeriesTablesOfEveryExample)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult run = run_program(program, example_answers(program));
        ASSERT_EQ(run.status, 0) << program;
        std::string before = files_left(run);
        RunResult tables = run_program("plotrun", "", "PATH=/nonexistent", "--series '" + run.folder.string() + "'");
        EXPECT_EQ(tables.status, 0) << program << ": " << tables.errors;
        EXPECT_EQ(files_left(run), before) << program << ": nothing written";
        // Starts with one open block, and each blank line opens another: lines a, blank, b, c give
        // {a} and {b, c}. A stray blank line makes an empty block, which a size check or the final
        // count catches.
        std::vector<std::vector<std::string>> blocks{{}};
        for (const std::string& line : lines_of(tables.console)) {
            if (line.empty())
                blocks.emplace_back();
            else
                blocks.back().push_back(line);
        }
        // The reference: the same drawing built inside the test from the same folder. The printed
        // blocks must follow its order of pictures and series.
        plot::Drawing drawing = drawing_of(run.folder);
        // The next block not yet checked. It is compared with the number of blocks before each
        // use, so output that ends early fails instead of reading past the end.
        std::size_t at = 0;
        for (const plot::Picture& picture : drawing.pictures) {
            ASSERT_LT(at, blocks.size()) << program;
            ASSERT_EQ(blocks[at].size(), 1u) << program;
            EXPECT_EQ(blocks[at++][0], "picture\t" + picture.file + "\t" + picture.title + "; " + picture.subtitle +
                                           "\t" + picture.xlabel + "\t" + picture.ylabel);
            for (const plot::Series& series : picture.series) {
                ASSERT_LT(at, blocks.size()) << program;
                const std::vector<std::string>& block = blocks[at++];
                bool band = series.role == plot::Role::band;
                const char* role = band ? "band" : series.role == plot::Role::theory ? "theory" : "sample";
                // Two lines, the series line and the header, stand before the points, so point i
                // is at block[i + 2].
                ASSERT_EQ(block.size(), series.x.size() + 2) << program << " " << series.label;
                EXPECT_EQ(block[0], "series\t" + picture.file + "\t" + role + "\t" + series.label);
                EXPECT_EQ(block[1], band ? "x\tlow\thigh" : "x\ty");
                // The size check above covers the number of rows; the values are sampled at points
                // 0, 97, 194 and so on to keep long series quick.
                for (std::size_t i = 0; i < series.x.size(); i += 97) {
                    std::istringstream row(block[i + 2]);
                    double x = 0, y = 0, high = 0;
                    row >> x >> y;
                    EXPECT_EQ(x, series.x[i]) << "%.17g reads back to the same number";
                    EXPECT_EQ(y, series.y[i]);
                    // Only a band has a third column, so `high` is read for that role alone.
                    if (band) {
                        row >> high;
                        EXPECT_EQ(high, series.high[i]);
                    }
                }
            }
            // The text in picture.empty, when there is one, counts as one more note line: two
            // notes and that text make three. With none at all no block is printed, and `at` must
            // not move.
            std::size_t notes = picture.notes.size() + (picture.empty.empty() ? 0 : 1);
            if (notes > 0) {
                ASSERT_LT(at, blocks.size()) << program;
                ASSERT_EQ(blocks[at].size(), notes) << program;
                for (const std::string& line : blocks[at++])
                    EXPECT_EQ(line.rfind("note\t" + picture.file + "\t", 0), 0u) << line;
            }
        }
        EXPECT_EQ(at, blocks.size()) << program << ": nothing more";
    }
}

// plotrun --series --json writes the same drawing as one JSON object: every picture with
// its labels and ranges, every series with its role, look and points to the last bit,
// the marks as series of their own.
TEST(Plotrun, SeriesJsonOfEveryExampleIsTheSameDrawing)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult run = run_program(program, example_answers(program));
        ASSERT_EQ(run.status, 0) << program;
        std::string before = files_left(run);
        RunResult written =
            run_program("plotrun", "", "PATH=/nonexistent", "--series --json '" + run.folder.string() + "'");
        ASSERT_EQ(written.status, 0) << program << ": " << written.errors;
        EXPECT_EQ(files_left(run), before) << program << ": nothing written";
        Json json;
        std::string error;
        ASSERT_TRUE(parse_json(written.console, json, error)) << program << ": " << error;
        plot::Drawing drawing = drawing_of(run.folder);
        const std::vector<Json>& pictures = json["pictures"].items;
        ASSERT_EQ(pictures.size(), drawing.pictures.size()) << program;
        auto numbers = [](const Json& array) {
            std::vector<double> values;
            for (const Json& item : array.items)
                values.push_back(item.number);
            return values;
        };
        for (std::size_t p = 0; p < pictures.size(); ++p) {
            const plot::Picture& picture = drawing.pictures[p];
            const Json& got = pictures[p];
            EXPECT_EQ(got["file"].text, picture.file);
            EXPECT_EQ(got["title"].text, picture.title);
            EXPECT_EQ(got["subtitle"].text, picture.subtitle);
            EXPECT_EQ(got["x_label"].text, picture.xlabel);
            EXPECT_EQ(got["y_label"].text, picture.ylabel);
            EXPECT_EQ(numbers(got["x_range"]), (std::vector<double>{picture.x_low, picture.x_high}));
            EXPECT_EQ(numbers(got["y_range"]), (std::vector<double>{picture.y_low, picture.y_high}));
            EXPECT_TRUE(got["log_y"].is(Json::Kind::boolean));
            ASSERT_EQ(got["notes"].items.size(), picture.notes.size()) << program;
            for (std::size_t n = 0; n < picture.notes.size(); ++n)
                EXPECT_EQ(got["notes"].items[n].text, picture.notes[n]);
            const std::vector<Json>& series = got["series"].items;
            ASSERT_EQ(series.size(), picture.series.size() + picture.marks.size()) << program;
            for (std::size_t k = 0; k < picture.series.size(); ++k) {
                const plot::Series& drawn = picture.series[k];
                EXPECT_EQ(series[k]["role"].text, plot::role_name(drawn.role));
                EXPECT_EQ(series[k]["look"].text, plot::look_name(drawn.look));
                EXPECT_EQ(series[k]["label"].text, drawn.label);
                EXPECT_EQ(numbers(series[k]["x"]), drawn.x) << program << " " << drawn.label;
                EXPECT_EQ(numbers(series[k]["y"]), drawn.y) << program << " " << drawn.label;
                EXPECT_EQ(numbers(series[k]["high"]), drawn.high) << program << " " << drawn.label;
            }
            for (std::size_t m = 0; m < picture.marks.size(); ++m) {
                const Json& mark = series[picture.series.size() + m];
                EXPECT_EQ(mark["role"].text, "mark");
                EXPECT_EQ(mark["label"].text, picture.marks[m].label);
                EXPECT_EQ(numbers(mark["x"]), (std::vector<double>(2, picture.marks[m].x)));
            }
        }
    }
}

// plotrun knows the programs from the catalogue beside its folder; without one it asks
// the program the run names (beside plotrun) for its --describe and draws the same; a
// damaged catalogue is named, and nothing is drawn.
TEST(Plotrun, ReadsTheCatalogueOrElseAsksTheProgram)
{
    RunResult run = run_program("yulepath", example_answers("yulepath"));
    ASSERT_EQ(run.status, 0);
    fs::path copy = scratch_folder();
    fs::create_directories(copy / "bin");
    for (const char* tool : {"plotrun", "yulepath"})
        fs::copy_file(program_path(tool), copy / "bin" / tool);
    auto series = [&](const fs::path& plotrun) {
        // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal joined
        // to a temporary string.
        std::string command(1, '\'');
        command += plotrun.string() + "' --series '" + run.folder.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        int status = pclose(pipe);
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, output);
    };
    auto [status, own] = series(program_path("plotrun"));
    ASSERT_EQ(status, 0) << own;
    auto [asked_status, asked] = series(copy / "bin" / "plotrun");
    EXPECT_EQ(asked_status, 0) << asked;
    EXPECT_EQ(asked, own);

    fs::create_directories(copy / "share" / "population_processes");
    std::ofstream(copy / "share" / "population_processes" / "catalogue.json") << "[{\"name\": \"yulepath\"";
    auto [damaged_status, damaged] = series(copy / "bin" / "plotrun");
    EXPECT_EQ(damaged_status, 2);
    EXPECT_EQ(damaged.find("plotrun: " + (copy / "share" / "population_processes" / "catalogue.json").string() +
                           ": not the catalogue of the suite's programs"),
              0u)
        << damaged;
}

// Both options must succeed without a folder to draw, and an unknown option must end with status 2
// and leave no file.
TEST(Plotrun, HelpAndVersion)
{
    RunResult help = run_program("plotrun", "", "", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.console.starts_with("plotrun: draws the result files")) << help.console;
    EXPECT_NE(help.console.find("Usage: plotrun [FOLDER]"), std::string::npos);
    RunResult version = run_program("plotrun", "", "", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.console, std::string("plotrun (population processes) ") + SUITE_VERSION + "\n");
    RunResult stray = run_program("plotrun", "", "", "--colour");
    EXPECT_EQ(stray.status, 2);
    EXPECT_EQ(files_left(stray), "");
}
