#pragma once
// A program as it describes itself (PROGRAM --describe): its answers in the order asked,
// each with its stable key, and the files it writes. The pictures know the programs
// from this alone; what they add is how each kind of file is drawn.

#include <string>
#include <vector>

#include "problem.h"

namespace plot {

enum class AnswerKind { real, single, integer, law };

struct AnswerDescription {
    std::string key;                // "birth_rate", "law", "T", ...
    std::string name;               // "Birth rate": how the report labels it
    AnswerKind kind = AnswerKind::real;
    char letter = '\0';             // a law's letter, 'p' or 'q'
    std::vector<std::string> items; // a law's probabilities as asked: "p(0)", "p(2)", "p(3)"
};

struct FileDescription {
    std::string name;                 // "samplex.dat"
    std::string holds;                // what it holds, in words
    std::vector<std::string> columns; // its columns' names
    bool staircase = false;           // a path with two lines per jump
};

struct ProgramDescription {
    std::string name;
    std::string version;
    std::string family; // "birthdeath", "markov" or "lifespan"
    std::vector<AnswerDescription> answers; // the seed last
    std::vector<FileDescription> files;     // in the order written, "datax.dat" first

    const AnswerDescription* answer(const std::string& key) const;
};

// Reads one description; `source` names it in messages ("gainlosspath --describe").
Problem read_description(const std::string& json, const std::string& source, ProgramDescription& program);

// The description of `program` in a catalogue, the JSON array of every program's
// description; false when the catalogue does not hold it.
bool description_in_catalogue(const std::string& catalogue, const std::string& program, std::string& json);

} // namespace plot
