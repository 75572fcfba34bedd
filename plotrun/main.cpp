// plotrun: draws the result files of one run of the suite's programs. It recognises the
// program from the title of the report "datax.dat", checks every result file that
// program writes, and only then has gnuplot draw each into NAME.png and NAME.svg beside
// it, with the model's theory where the theory library has it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plot_script.h"
#include "sweep_script.h"
#include "sweep_table.h"
#include "run_files.h"
#include "run_folder.h"
#include "run_report.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace {

constexpr const char* USAGE =
    "plotrun: draws the result files of a run of the suite's programs.\n"
    "\n"
    "Usage: plotrun [FOLDER]     draw the run in FOLDER (default: the current folder)\n"
    "       plotrun OUTDIR       draw the sweep in OUTDIR, a folder runsweep wrote\n"
    "       plotrun --help | --version\n"
    "\n"
    "plotrun recognises the program from the title of the run report datax.dat and draws\n"
    "every result file that program writes into two pictures beside it, NAME.png and\n"
    "NAME.svg (samplex.dat gives samplex.png and samplex.svg), with the theory of the\n"
    "model beside the samples where it is known. The theory takes the report's rounded\n"
    "values, or the exact answers of a file answers.txt in the folder. Every file is\n"
    "checked before any is drawn; other files in the folder are left alone. gnuplot\n"
    "(Debian: gnuplot-nox) draws the pictures.\n"
    "\n"
    "A sweep's folder (runs.tsv and program.txt, no datax.dat) gives one picture per\n"
    "headline column of runs.tsv, NAME.png and NAME.svg in OUTDIR (extinct_share.png):\n"
    "the value against the answer that varies, one curve per value of a second one, the\n"
    "mean over the runs that differ only in their seed with its standard error, and the\n"
    "theory where it is known. Failed runs and empty values are left out and counted.\n"
    "\n"
    "Exit status: 0 every picture drawn; 1 a picture could not be drawn or written, or a\n"
    "run or a sweep is still writing in the folder; 2 no readable run or sweep in the\n"
    "folder (a missing or damaged file, named with its line), a sweep with no answer to\n"
    "draw against, no gnuplot, or a wrong argument.\n";

// The pictures being written, removed if a signal ends plotrun before their renames.
struct Pending {
    int folder = -1;
    char names[2][64] = {};
};
Pending pending;

extern "C" void remove_pending(int signal_number)
{
    for (const char* name : pending.names)
        if (name[0] != '\0')
            unlinkat(pending.folder, name, 0);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

[[noreturn]] void stop(const Problem& problem)
{
    std::fprintf(stderr, "plotrun: %s\n", problem.message.c_str());
    std::exit(problem.status);
}

// Draws BASE.png and BASE.svg with the script `script` makes for the pictures' names:
// gnuplot writes hidden temporary names, which take the pictures' names only when both
// are complete.
Problem draw(const std::string& gnuplot, const Folder& folder, const std::string& base,
             const std::function<std::string(const PictureNames&)>& script)
{
    std::string pid = std::to_string(getpid());
    PictureNames temporary{"." + base + ".png.plot-" + pid, "." + base + ".svg.plot-" + pid};
    std::string finals[2] = {base + ".png", base + ".svg"};
    std::snprintf(pending.names[0], sizeof pending.names[0], "%s", temporary.png.c_str());
    std::snprintf(pending.names[1], sizeof pending.names[1], "%s", temporary.svg.c_str());
    bool drawn = run_gnuplot(gnuplot, folder, script(temporary));
    std::string temporaries[2] = {temporary.png, temporary.svg};
    Problem problem;
    for (int i = 0; i < 2 && drawn && problem.status == 0; ++i) {
        struct stat status;
        if (fstatat(folder.descriptor, temporaries[i].c_str(), &status, 0) != 0 || status.st_size == 0)
            problem = {1, "gnuplot wrote no picture " + folder.shown + finals[i]};
    }
    if (!drawn)
        problem = {1, "gnuplot could not draw " + folder.shown + finals[0] + " and " + finals[1]};
    for (int i = 0; i < 2 && problem.status == 0; ++i)
        if (renameat(folder.descriptor, temporaries[i].c_str(), folder.descriptor, finals[i].c_str()) != 0)
            problem = {1, "cannot write the picture " + folder.shown + finals[i] + ": " + std::strerror(errno)};
    for (int i = 0; i < 2; ++i) {
        unlinkat(folder.descriptor, temporaries[i].c_str(), 0);
        pending.names[i][0] = '\0';
    }
    return problem;
}

// Installs the removal of unfinished pictures on the signals that end plotrun.
void remove_pending_on_signals(const Folder& folder)
{
    pending.folder = folder.descriptor;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal_number, remove_pending);
}

// gnuplot's path, once every check has passed and before the first picture, with the
// removal of unfinished pictures installed; without gnuplot plotrun stops, nothing drawn.
std::string start_drawing(const Folder& folder)
{
    std::string gnuplot = find_gnuplot();
    if (gnuplot.empty())
        stop({2, "gnuplot is not installed (Debian: apt-get install gnuplot-nox); nothing drawn"});
    remove_pending_on_signals(folder);
    return gnuplot;
}

// A sweep's folder: program.txt and runs.tsv checked whole, then one picture per
// headline value of the runs, NAME.png and NAME.svg after its column.
int draw_sweep(const Folder& folder)
{
    SweepTable table;
    std::string text;
    bool missing = false;
    const char* sweep_hint = "; runsweep writes it (runsweep --collect once every listed run is done)";
    Problem problem = read_folder_file(folder, "program.txt", text, missing);
    if (problem.status == 0)
        problem = read_sweep_program(text, table);
    else if (missing)
        problem.message += "; runsweep writes it when a sweep starts";
    if (problem.status == 0) {
        problem = read_folder_file(folder, "runs.tsv", text, missing);
        if (problem.status != 0 && missing)
            problem.message += sweep_hint;
    }
    if (problem.status == 0)
        problem = read_runs_table(text, table);
    SweepLayout layout;
    if (problem.status == 0)
        problem = choose_layout(table, layout);
    if (problem.status != 0) {
        if (problem.message.rfind("runs.tsv", 0) == 0 || problem.message.rfind("program.txt", 0) == 0)
            problem.message = folder.shown + problem.message;
        stop(problem);
    }
    std::string gnuplot = start_drawing(folder);
    for (std::size_t k = 0; k < table.headlines.size(); ++k) {
        problem = draw(gnuplot, folder, table.headlines[k].column,
                       [&](const PictureNames& names) { return sweep_script(table, layout, k, names); });
        if (problem.status != 0)
            stop(problem);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string path = ".";
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("plotrun (population processes) %s\n", SUITE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc > 2 || (argc == 2 && (argv[1][0] == '\0' || (argv[1][0] == '-' && argv[1][1] == '-')))) {
        std::fprintf(stderr, "plotrun: unknown arguments; usage: plotrun [FOLDER] | --help | --version\n");
        return 2;
    }
    if (argc == 2)
        path = argv[1];

    Folder folder;
    Problem problem = open_folder(path, folder);
    if (problem.status != 0)
        stop(problem);

    std::string text;
    bool missing = false;
    RunReport run;
    problem = read_folder_file(folder, "datax.dat", text, missing);
    if (missing) {
        // No report: a sweep's folder holds its runs.tsv and program.txt instead.
        std::string other;
        bool absent = false;
        bool program = read_folder_file(folder, "program.txt", other, absent).status == 0 || !absent;
        bool runs = read_folder_file(folder, "runs.tsv", other, absent).status == 0 || !absent;
        if (program || runs)
            return draw_sweep(folder);
    }
    if (problem.status == 0)
        problem = read_report(text, run);
    if (problem.status != 0) {
        if (problem.message.rfind("datax.dat", 0) == 0)
            problem.message = folder.shown + problem.message;
        stop(problem);
    }
    problem = read_folder_file(folder, "answers.txt", text, missing);
    if (problem.status == 0)
        problem = take_answers(text, run);
    else if (missing)
        problem = {};
    if (problem.status != 0) {
        if (problem.message.rfind("answers.txt", 0) == 0)
            problem.message = folder.shown + problem.message;
        stop(problem);
    }

    // Every file is checked before the first picture is drawn.
    std::vector<DataTable> tables(run.program->files.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const ResultFile& file = run.program->files[i];
        problem = read_folder_file(folder, file.name, text, missing);
        if (problem.status == 0)
            problem = read_table(text, file, tables[i]);
        else if (missing)
            problem.message = folder.shown + file.name + ": missing; " + run.program->name + " writes it";
        if (problem.status != 0) {
            if (problem.message.rfind(file.name, 0) == 0)
                problem.message = folder.shown + problem.message;
            stop(problem);
        }
    }
    problem = check_counts(run, tables);
    if (problem.status != 0) {
        problem.message = folder.shown + problem.message;
        stop(problem);
    }

    std::string gnuplot = start_drawing(folder);
    for (const DataTable& table : tables) {
        std::string base(table.file->name, std::strlen(table.file->name) - 4);
        problem = draw(gnuplot, folder, base, [&](const PictureNames& names) { return plot_script(run, table, names); });
        if (problem.status != 0)
            stop(problem);
    }
    return 0;
}
