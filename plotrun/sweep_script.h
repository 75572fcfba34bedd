#pragma once
// The gnuplot script that draws one headline value of a sweep against the answer that
// varies. Like a run's script it names no file but the pictures it is given and holds
// no text from a file or a folder: the runs' values, their means and the theory are
// written into it as numbers plotrun formatted, the labels are plotrun's own words.

#include <string>

#include "plot_script.h"
#include "sweep_table.h"

// The script for headline `headline` (an index into table.headlines).
std::string sweep_script(const SweepTable& table, const SweepLayout& layout, std::size_t headline,
                         const PictureNames& names);
