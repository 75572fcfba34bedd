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

#include "catalogue_file.h"
#include "gnuplot_script.h"
#include "run_folder.h"
#include "series.h"
#include "spawn.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

using namespace suite;

namespace {

constexpr const char* USAGE =
    "plotrun: draws the result files of a run of the suite's programs.\n"
    "\n"
    "Usage: plotrun [FOLDER]\n"
    "  or:  plotrun OUTDIR\n"
    "  or:  plotrun --series [--json] [FOLDER]\n"
    "  or:  plotrun --help | --version\n"
    "\n"
    "  FOLDER             draw the run in FOLDER (default: the current folder)\n"
    "  OUTDIR             draw the sweep in OUTDIR, a folder runsweep wrote\n"
    "  --series [FOLDER]  write what would be drawn as tab-separated tables\n"
    "  --series --json    write it as one JSON object (the fields: docs/pictures.md)\n"
    "\n"
    "plotrun recognises the program from the title of the run report datax.dat and draws\n"
    "every result file that program writes into two pictures beside it, NAME.png and\n"
    "NAME.svg (samplex.dat gives samplex.png and samplex.svg), with the theory of the\n"
    "model beside the samples where it is known, and a shaded band where the samples\n"
    "should fall (its level in the legend). The theory takes the exact answers of the\n"
    "run's record run.json, else of a file answers.txt in the folder, else the report's\n"
    "rounded values; with run.json only the files the last run wrote are drawn. Every\n"
    "file is checked before any is drawn, and the answers taken are handed to their\n"
    "program (PROGRAM --check), so that answers it would refuse are refused in its words;\n"
    "other files in the folder are left alone, and what a picture leaves out is said\n"
    "under it. gnuplot (Debian: gnuplot-nox) draws the pictures; the program's\n"
    "description (the catalogue beside plotrun's folder, else its own --describe) says\n"
    "what it wrote.\n"
    "\n"
    "--series writes, for every picture, a line \"picture FILE TITLE XLABEL YLABEL\", then\n"
    "per series \"series FILE ROLE LABEL\" (ROLE sample, theory or band), a header line\n"
    "(x y, or x low high for a band) and its rows, and \"note FILE TEXT\" lines, the\n"
    "fields tab-separated and the blocks apart by a blank line; gnuplot is not needed.\n"
    "With --json the same drawing is one JSON object, {\"pictures\": [...]}, each picture\n"
    "with its labels, ranges, notes and series (role, look, label, x, y), the points in\n"
    "full.\n"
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
    char names[2][320] = {};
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

// A hidden temporary name for a picture, created by plotrun itself with O_EXCL (never a
// file that stands there already, nor a link followed): ".NAME.plot-PID-N". Its
// descriptor is -1 when no name could be created.
struct Temporary {
    std::string name;
    int descriptor = -1;
};

Temporary create_temporary(const Folder& folder, const std::string& final_name)
{
    static unsigned long created = 0;
    Temporary temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.name = "." + final_name + ".plot-" + std::to_string(getpid()) + "-" + std::to_string(++created);
        temporary.descriptor = openat(folder.descriptor, temporary.name.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (temporary.descriptor >= 0 || errno != EEXIST)
            break;
    }
    return temporary;
}

// Whether the name still stands for the file plotrun created and gnuplot wrote into.
bool still_ours(const Folder& folder, const Temporary& temporary, off_t& size)
{
    struct stat written {}, named {};
    if (fstat(temporary.descriptor, &written) != 0 ||
        fstatat(folder.descriptor, temporary.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    size = written.st_size;
    return written.st_dev == named.st_dev && written.st_ino == named.st_ino;
}

// Draws BASE.png and BASE.svg with the script `script` makes for the pictures' names:
// gnuplot writes into two hidden temporaries that plotrun has just created, through
// their descriptors (as /dev/fd/3 and /dev/fd/4), and they take the pictures' names
// only when both are complete.
Problem draw(const std::string& gnuplot, const Folder& folder, const std::string& base,
             const std::function<std::string(const PictureNames&)>& script)
{
    std::string finals[2] = {base + ".png", base + ".svg"};
    Temporary temporaries[2];
    Problem problem;
    for (int i = 0; i < 2 && problem.status == 0; ++i) {
        temporaries[i] = create_temporary(folder, finals[i]);
        if (temporaries[i].descriptor < 0)
            problem = {1, "cannot write the picture " + folder.shown + finals[i] + ": " + std::strerror(errno)};
        else
            std::snprintf(pending.names[i], sizeof pending.names[i], "%s", temporaries[i].name.c_str());
    }
    if (problem.status == 0) {
        int outputs[2] = {temporaries[0].descriptor, temporaries[1].descriptor};
        bool drawn = run_gnuplot(gnuplot, folder, script(PictureNames{"/dev/fd/3", "/dev/fd/4"}), outputs);
        for (int i = 0; i < 2 && drawn && problem.status == 0; ++i) {
            off_t size = 0;
            if (!still_ours(folder, temporaries[i], size))
                problem = {1, "cannot write the picture " + folder.shown + finals[i] +
                                  ": its temporary file was replaced while gnuplot drew it"};
            else if (size == 0)
                problem = {1, "gnuplot wrote no picture " + folder.shown + finals[i]};
        }
        if (!drawn)
            problem = {1, "gnuplot could not draw " + folder.shown + finals[0] + " and " + finals[1]};
    }
    for (int i = 0; i < 2 && problem.status == 0; ++i)
        if (renameat(folder.descriptor, temporaries[i].name.c_str(), folder.descriptor, finals[i].c_str()) != 0)
            problem = {1, "cannot write the picture " + folder.shown + finals[i] + ": " + std::strerror(errno)};
    for (int i = 0; i < 2; ++i) {
        if (temporaries[i].descriptor >= 0) {
            // Only a name that still stands for plotrun's own file is removed.
            off_t size = 0;
            if (problem.status != 0 && still_ours(folder, temporaries[i], size))
                unlinkat(folder.descriptor, temporaries[i].name.c_str(), 0);
            close(temporaries[i].descriptor);
        }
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

// The folder's files as plotrun reads them for the pictures: a missing file is said to
// be missing, any other failure to read one ends plotrun naming it.
plot::ReadFile folder_reader(const Folder& folder)
{
    return [&folder](const std::string& name, std::string& bytes) {
        bool missing = false;
        Problem problem = read_folder_file(folder, name.c_str(), bytes, missing);
        if (problem.status != 0 && !missing)
            stop(problem);
        return problem.status == 0;
    };
}

// Whether the folder's program takes the answers the pictures take: the program itself
// reads and refuses them with --check, so no rule of its own is copied here. Where it
// cannot be found, or has no --check, the pictures' own checks are all there are.
plot::AnswerCheck ask_program(const std::string& name, const std::vector<std::string>& arguments)
{
    plot::AnswerCheck answer;
    Spawn spawn;
    spawn.program = find_program(name);
    if (spawn.program.empty())
        return answer;
    spawn.arguments.push_back("--check");
    spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
    std::string errors;
    spawn.errors = &errors;
    int status = spawn_and_wait(spawn);
    std::string line = errors.substr(0, errors.find('\n'));
    // A program older than --check refuses it as an answer key it does not know.
    if (status == 2 && line.find("\"--check\"") != std::string::npos)
        return answer;
    answer.checked = status == 0 || status == 2;
    if (status == 2)
        answer.refusal = line.empty() ? name + ": -: refused without a word" : line;
    return answer;
}

// The command line: [--series [--json]] [FOLDER], or --help or --version alone.
struct Arguments {
    std::string path = ".";
    bool series = false;
    bool json = false;
};

Arguments read_arguments(int argc, char** argv)
{
    Arguments arguments;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("plotrun (population processes) %s\n", SUITE_VERSION);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    int first = 1;
    if (argc >= 2 && std::strcmp(argv[1], "--series") == 0) {
        arguments.series = true;
        first = 2;
        if (argc >= 3 && std::strcmp(argv[2], "--json") == 0) {
            arguments.json = true;
            first = 3;
        }
    }
    bool wrong = argc > first + 1;
    if (argc == first + 1) {
        const char* path = argv[first];
        wrong = path[0] == '\0' || (path[0] == '-' && path[1] == '-');
        arguments.path = path;
    }
    if (wrong) {
        std::fprintf(stderr,
                     "plotrun: unknown arguments; usage: plotrun [--series [--json]] [FOLDER] | --help | --version\n");
        std::exit(2);
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments = read_arguments(argc, argv);
    Folder folder;
    Problem problem = open_folder(arguments.path, folder);
    if (problem.status != 0)
        stop(problem);

    // Every file is read and checked before the first picture is drawn.
    Catalogue catalogue;
    if ((problem = load_catalogue(catalogue)).status != 0)
        stop(problem);
    auto ask = [&catalogue](const std::string& name, ProgramDescription& program) {
        return program_description(catalogue, name, program);
    };
    plot::Drawing drawing = plot::draw_folder(folder_reader(folder), catalogue, ask, folder.shown, ask_program);
    if (drawing.problem.status != 0)
        stop(drawing.problem);
    if (arguments.series) {
        std::string text = arguments.json ? plot::series_json(drawing) : plot::series_text(drawing);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (const std::string& note : drawing.notes)
        std::fprintf(stderr, "plotrun: %s%s\n", folder.shown.c_str(), note.c_str());

    std::string gnuplot = start_drawing(folder);
    for (const plot::Picture& picture : drawing.pictures) {
        problem = draw(gnuplot, folder, picture.base,
                       [&](const PictureNames& names) { return gnuplot_script(picture, names); });
        if (problem.status != 0)
            stop(problem);
    }
    return 0;
}
