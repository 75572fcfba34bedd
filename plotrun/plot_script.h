#pragma once
// The gnuplot script that draws one result file of a run. It names no file but the
// result file's fixed name and the picture names it is given, and holds no text taken
// from a file or a folder: every title is plotrun's own words with numbers it formatted
// itself, and every series it computed (an empirical distribution function, a
// histogram, a curve of the theory) is written into the script as numbers.

#include <string>

#include "run_files.h"
#include "run_report.h"

// Where the script writes its two pictures; the names are plotrun's own (the result
// file's base name, an extension and a number).
struct PictureNames {
    std::string png;
    std::string svg;
};

// The script for `table`, a file of `run`, drawing the PNG and then the SVG picture.
std::string plot_script(const RunReport& run, const DataTable& table, const PictureNames& names);

