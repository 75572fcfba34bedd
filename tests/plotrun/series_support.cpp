/*
 * Draws result folders for the tests and picks pictures, series and notes out of the drawings.
 * Drawings are made against one catalogue, loaded on first use and shared by later calls. The
 * lookups return references and pointers into the drawing or picture they search, so that object
 * must outlive them.
 */
#include "series_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "run_program.h"

namespace fs = std::filesystem;

std::string description_of(const std::string& program)
{
    std::string json;
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal joined to a
    // temporary string.
    std::string command(1, '\'');
    // The single quotes keep a path with spaces one word for the shell.
    command += program_path(program);
    command += "' --describe";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return json;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        json.append(buffer, got);
    pclose(pipe);
    return json;
}

plot::Drawing drawing_of(const fs::path& folder)
{
    // False tells a missing file from an empty one; bytes then stays untouched.
    auto read = [&](const std::string& name, std::string& bytes) {
        if (!fs::is_regular_file(folder / name))
            return false;
        bytes = read_file(folder / name);
        return true;
    };
    return plot::draw_folder(read, suite_catalogue(), nullptr);
}

const suite::Catalogue& suite_catalogue()
{
    static suite::Catalogue catalogue;
    // A refused catalogue stays empty, so the next call reads it again and fails that test too.
    if (catalogue.programs.empty()) {
        // Two levels above the program: a/b/yulepath gives a/share.
        fs::path path = fs::path(program_path("yulepath")).parent_path().parent_path() / "share" /
                        "population_processes" / "catalogue.json";
        EXPECT_EQ(read_catalogue(read_file(path), path.string(), catalogue).message, "");
    }
    return catalogue;
}

const plot::Picture& picture_of(const plot::Drawing& drawing, const std::string& file)
{
    // Static, because the test runs on after ADD_FAILURE and still holds this reference.
    static const plot::Picture none;
    for (const plot::Picture& picture : drawing.pictures)
        if (picture.file == file)
            return picture;
    ADD_FAILURE() << "no picture of " << file << (drawing.problem.message.empty() ? "" : ": ")
                  << drawing.problem.message;
    return none;
}

const plot::Series* series_of(const plot::Picture& picture, plot::Role role, const std::string& words)
{
    // The first match wins; empty words are found in every label, leaving the role to decide.
    for (const plot::Series& series : picture.series)
        if (series.role == role && series.label.find(words) != std::string::npos)
            return &series;
    return nullptr;
}

bool has_note(const plot::Picture& picture, const std::string& words)
{
    for (const std::string& note : picture.notes)
        if (note.find(words) != std::string::npos)
            return true;
    return false;
}

bool have_gnuplot()
{
    return std::system("command -v gnuplot > /dev/null 2>&1") == 0;
}
