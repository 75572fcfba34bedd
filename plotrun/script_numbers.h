#pragma once
// The numbers a gnuplot script holds are written by this, from values plotrun computed
// or read as numbers itself, so no text from a file reaches a script; the titles'
// numbers come with the pictures, formatted by the series library.

#include <string>

// A number in the script's data, with enough digits to draw it exactly.
std::string datum(double value);
