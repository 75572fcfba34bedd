#pragma once
// The only numbers a gnuplot script holds are written by these, from values plotrun
// computed or read as numbers itself, so no text from a file reaches a script.

#include <string>

// A number in the script's data, with enough digits to draw it exactly.
std::string datum(double value);

// A number in a title or a legend, as a reader would write it.
std::string shown(double value);
