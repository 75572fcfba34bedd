#pragma once
// Reading back the gnuplot scripts plotrun writes, for the tests: what a script draws and
// names is checked, not its bytes.

#include <map>
#include <string>
#include <vector>

// The script as gnuplot reads it: the data blocks, the elements of the plot command,
// the pictures it writes and every file it names.
struct ParsedScript {
    std::map<std::string, std::vector<std::vector<double>>> blocks;
    std::vector<std::string> series;
    std::vector<std::string> outputs;
    std::vector<std::string> files; // the single-quoted names
    std::vector<std::string> labels;
};

ParsedScript parse_script(const std::string& script);

// The plot element that draws `source` ("$expected" or "'samplex.dat'"), or "".
std::string element_of(const ParsedScript& parsed, const std::string& source);
