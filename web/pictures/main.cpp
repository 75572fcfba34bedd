// The pictures of one run for the page, as plotrun would draw them: the run's folder read
// by the same library (plot_series), its pictures written on standard output in the JSON
// of plotrun --series --json (docs/pictures.md).
//
//   webpictures FOLDER DESCRIPTIONS [NUMBERS]
//
// DESCRIPTIONS is a folder holding NAME.json, the --describe of each program, since a
// WebAssembly module cannot start the programs to ask them. A series drawn from a result
// file's own columns (a path of millions of lines) is not written out as text: it names
// the file and its first line and, where NUMBERS names a folder, its points go there as
// they were read, N.bin holding the x and then the y values as little-endian doubles, so
// that the page reads them without parsing the file a second time.
// Exit status 0, or plotrun's status with its line on standard error.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "series.h"

namespace {

// Where the points of file series go, when they go anywhere; counts them.
struct Numbers {
    std::string folder;
    int written = 0;
};

// The points as they are in memory: the module's memory is little-endian.
std::string write_points(const plot::Series& series, Numbers& numbers)
{
    std::string name = std::to_string(numbers.written++) + ".bin";
    std::ofstream out(numbers.folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(series.x.data()), static_cast<std::streamsize>(series.x.size() * sizeof(double)));
    out.write(reinterpret_cast<const char*>(series.y.data()), static_cast<std::streamsize>(series.y.size() * sizeof(double)));
    return out ? name : "";
}

bool read_whole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "webpictures: usage: webpictures FOLDER DESCRIPTIONS [NUMBERS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string descriptions = argv[2];
    Numbers numbers{argc == 4 ? argv[3] : ""};
    auto describe = [&](const std::string& program, suite::ProgramDescription& description) {
        std::string json;
        if (!read_whole(descriptions + "/" + program + ".json", json))
            return Problem{2, "no description of " + program + " in " + descriptions};
        return suite::read_description(json, program + ".json", description);
    };
    plot::Drawing drawing = plot::draw_folder(
        [&](const std::string& name, std::string& bytes) { return read_whole(folder + "/" + name, bytes); },
        suite::Catalogue{}, describe);
    if (drawing.problem.status != 0) {
        std::fprintf(stderr, "plotrun: %s\n", drawing.problem.message.c_str());
        return drawing.problem.status;
    }
    std::string out = plot::series_json(drawing, [&numbers](const plot::Series& series) {
        return numbers.folder.empty() || series.x.size() != series.y.size() ? std::string() : write_points(series, numbers);
    });
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
