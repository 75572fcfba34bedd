// The pictures of one run for the page, as plotrun would draw them: the run's folder read
// by the same library (plot_series), its pictures written on standard output as JSON.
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

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "series.h"

namespace {

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// A number as JSON has it: a value that is not finite is null.
std::string json_number(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string json_numbers(const std::vector<double>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i == 0 ? "" : ",") + json_number(values[i]);
    return out + "]";
}

const char* role_name(plot::Role role)
{
    switch (role) {
    case plot::Role::sample: return "sample";
    case plot::Role::theory: return "theory";
    case plot::Role::band: return "band";
    }
    return "sample";
}

const char* look_name(plot::Look look)
{
    switch (look) {
    case plot::Look::line: return "line";
    case plot::Look::steps: return "steps";
    case plot::Look::dashed: return "dashed";
    case plot::Look::points: return "points";
    case plot::Look::boxes: return "boxes";
    case plot::Look::area: return "area";
    case plot::Look::cells: return "cells";
    case plot::Look::line_points: return "line_points";
    case plot::Look::dashed_points: return "dashed_points";
    case plot::Look::error_bars: return "error_bars";
    }
    return "line";
}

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

std::string series_json(const plot::Series& series, Numbers& numbers)
{
    std::string out = "{\"role\":" + json_string(role_name(series.role)) + ",\"label\":" + json_string(series.label) +
                      ",\"look\":" + json_string(look_name(series.look)) + ",\"points\":" +
                      std::to_string(series.x.size());
    if (!series.file.empty()) {
        out += ",\"file\":" + json_string(series.file) + ",\"first_line\":" + std::to_string(series.first_line);
        if (!numbers.folder.empty() && series.x.size() == series.y.size())
            out += ",\"numbers\":" + json_string(write_points(series, numbers));
    } else
        out += ",\"x\":" + json_numbers(series.x) + ",\"y\":" + json_numbers(series.y) +
               ",\"high\":" + json_numbers(series.high);
    return out + "}";
}

std::string picture_json(const plot::Picture& picture, Numbers& numbers)
{
    std::string out = "{\"file\":" + json_string(picture.file) + ",\"title\":" + json_string(picture.title) +
                      ",\"subtitle\":" + json_string(picture.subtitle) + ",\"xlabel\":" + json_string(picture.xlabel) +
                      ",\"ylabel\":" + json_string(picture.ylabel) + ",\"x_low\":" + json_number(picture.x_low) +
                      ",\"x_high\":" + json_number(picture.x_high) + ",\"y_low\":" + json_number(picture.y_low) +
                      ",\"y_high\":" + json_number(picture.y_high) + ",\"box_width\":" +
                      json_number(picture.box_width) + ",\"empty\":" + json_string(picture.empty) + ",\"series\":[";
    for (std::size_t i = 0; i < picture.series.size(); ++i)
        out += (i == 0 ? "" : ",") + series_json(picture.series[i], numbers);
    out += "],\"notes\":[";
    for (std::size_t i = 0; i < picture.notes.size(); ++i)
        out += (i == 0 ? "" : ",") + json_string(picture.notes[i]);
    out += "],\"marks\":[";
    for (std::size_t i = 0; i < picture.marks.size(); ++i)
        out += (i == 0 ? "" : ",") + std::string("{\"x\":") + json_number(picture.marks[i].x) +
               ",\"label\":" + json_string(picture.marks[i].label) + "}";
    return out + "]}";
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
    plot::Drawing drawing = plot::draw_folder(
        [&](const std::string& name, std::string& bytes) { return read_whole(folder + "/" + name, bytes); },
        [&](const std::string& program, std::string& json) {
            return read_whole(descriptions + "/" + program + ".json", json);
        },
        [](const std::string&) { return std::vector<std::string>{}; });
    if (drawing.problem.status != 0) {
        std::fprintf(stderr, "plotrun: %s\n", drawing.problem.message.c_str());
        return drawing.problem.status;
    }
    std::string out = "{\"pictures\":[";
    for (std::size_t i = 0; i < drawing.pictures.size(); ++i)
        out += (i == 0 ? "" : ",") + picture_json(drawing.pictures[i], numbers);
    out += "],\"notes\":[";
    for (std::size_t i = 0; i < drawing.notes.size(); ++i)
        out += (i == 0 ? "" : ",") + json_string(drawing.notes[i]);
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
