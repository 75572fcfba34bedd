/*
 * Loads the catalogue and the programs' descriptions on first use and keeps them in static
 * storage, so later inputs skip the file read and the child process; a failed setup ends the
 * process with status 2.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>


namespace {

std::string file_text(const std::string& path)
{
    // A file that cannot be opened yields an empty text, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void stop(const std::string& why)
{
    std::fprintf(stderr, "fuzz: %s\n", why.c_str());
    std::exit(2);
}

} // namespace

const Catalogue& fuzz_catalogue()
{
    static Catalogue catalogue;
    // An empty program list stands for "not read yet".
    if (catalogue.programs.empty()) {
        const char* path = std::getenv("FUZZ_CATALOGUE");
        if (path == nullptr)
            stop("FUZZ_CATALOGUE names no catalogue.json");
        Problem problem = read_catalogue(file_text(path), path, catalogue);
        if (problem.status != 0)
            stop(problem.message);
    }
    return catalogue;
}

const std::string& fuzz_description(const std::string& program)
{
    // Map entries stay in place as others are added, so references returned earlier remain valid.
    static std::map<std::string, std::string> descriptions;
    auto found = descriptions.find(program);
    if (found != descriptions.end())
        return found->second;
    const char* bin = std::getenv("FUZZ_BIN");
    if (bin == nullptr)
        stop("FUZZ_BIN names no folder of the programs");
    std::string command = std::string(bin) + "/" + program + " --describe";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    // A null pipe skips the loop, so the one check below covers both a failed start and a nonzero
    // exit status.
    for (std::size_t got; pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    if (pipe == nullptr || pclose(pipe) != 0)
        stop("cannot run " + command);
    return descriptions[program] = text;
}

plot::Drawing draw_files(const std::map<std::string, std::string>& files)
{
    // A name not in the map returns false and leaves `bytes` untouched, which keeps a missing file
    // distinct from an empty one.
    auto read = [&](const std::string& name, std::string& bytes) {
        auto found = files.find(name);
        if (found == files.end())
            return false;
        bytes = found->second;
        return true;
    };
    return plot::draw_folder(read, fuzz_catalogue(), nullptr, "fuzz/");
}
