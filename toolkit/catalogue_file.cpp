/*
 * Finds the descriptions of programs through a catalogue located relative to the running tool's
 * own folder. load_catalogue comes first; program_description then answers from the loaded
 * catalogue or, when that is empty, runs the program and parses its output.
 */
#include "catalogue_file.h"

#include <fcntl.h>

#include "regular_file.h"
#include "spawn.h"

namespace suite {

std::string catalogue_path()
{
    std::string bin = own_folder();
    // Starting at the last character but one steps over a trailing slash, so "/opt/x/bin/" keeps
    // "/opt/x/".
    std::size_t parent = bin.size() > 1 ? bin.rfind('/', bin.size() - 2) : std::string::npos;
    if (parent == std::string::npos)
        return "";
    return bin.substr(0, parent + 1) + "share/population_processes/catalogue.json";
}

Problem load_catalogue(Catalogue& catalogue)
{
    catalogue = Catalogue{};
    std::string path = catalogue_path();
    if (path.empty())
        return {};
    std::string text;
    FileRead read = read_regular_file(AT_FDCWD, path, SMALL_FILE_LIMIT, text);
    if (read.outcome == FileOutcome::missing)
        return {};
    if (read.outcome != FileOutcome::read)
        return {2, path + ": " + file_read_problem(read, SMALL_FILE_LIMIT)};
    return read_catalogue(text, path, catalogue);
}

Problem program_description(const Catalogue& catalogue, const std::string& name, ProgramDescription& program)
{
    // A filled catalogue is final: a name absent from it is refused without running the program.
    if (!catalogue.programs.empty()) {
        const ProgramDescription* found = catalogue.find(name);
        if (found == nullptr)
            return {2, "\"" + name + "\" is not a program of the suite"};
        program = *found;
        return {};
    }
    std::string json;
    // An empty name or one with a slash gets no program and is refused before spawning.
    bool plain = !name.empty() && name.find('/') == std::string::npos;
    Spawn spawn{plain ? find_program(name) : "", {"--describe"}, -1, nullptr, &json, true, {}};
    if (spawn.program.empty() || spawn_and_wait(spawn) != 0)
        return {2, "cannot find " + name + " to ask it for its description (" + name + " --describe)"};
    return read_description(json, name + " --describe", program);
}

} // namespace suite
