#pragma once
// Where the tools find the programs' descriptions: the catalogue installed beside the
// programs, share/population_processes/catalogue.json next to their bin/ folder (in a
// build folder as in an installation), and, only where there is none, the program's own
// PROGRAM --describe.

#include <string>

#include "description.h"

namespace suite {

// The catalogue's path for the running tool.
std::string catalogue_path();

// Reads the catalogue; one that is missing leaves `catalogue` empty and is no problem,
// one that cannot be read or holds no descriptions of the suite is.
Problem load_catalogue(Catalogue& catalogue);

// The description of `name`: the catalogue's, or with no catalogue, what the program
// beside the tool (else the first on the PATH) says of itself. Status 2 when there is
// no such program.
Problem program_description(const Catalogue& catalogue, const std::string& name, ProgramDescription& program);

} // namespace suite
