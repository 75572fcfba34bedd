#pragma once
// What the fuzz targets share: the suite's catalogue and a program's --describe, read
// once from the build that fuzz/run names (FUZZ_BIN, the folder of the programs, and
// FUZZ_CATALOGUE, its catalogue.json), and the folder a draw is handed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "description.h"
#include "series.h"

using namespace suite;

// The suite's catalogue; the target stops at once when it cannot be read.
const Catalogue& fuzz_catalogue();

// The --describe JSON of `program`.
const std::string& fuzz_description(const std::string& program);

// Every picture of a folder that holds `files` (name to bytes), as plotrun draws it.
plot::Drawing draw_files(const std::map<std::string, std::string>& files);

// The bytes of the input as text.
inline std::string input_text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}
