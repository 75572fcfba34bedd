#pragma once
// The gnuplot script that draws one picture. It names no file but the result file a
// series is read from and the picture names it is given, and holds no text taken from
// a file or a folder: every title and legend is plotrun's own words with numbers it
// formatted itself, and every other series is written into the script as numbers.

#include <string>

#include "series.h"

// Where the script writes its two pictures; the names are plotrun's own (the
// descriptors of the temporaries it has created, as /dev/fd/3 and /dev/fd/4).
struct PictureNames {
    std::string png;
    std::string svg;
};

// The script for `picture`, drawing the PNG and then the SVG picture.
std::string gnuplot_script(const plot::Picture& picture, const PictureNames& names);
