/*
 * Turns a double into text of at most ten significant digits.
 */
#include "script_numbers.h"

#include <cstdio>

std::string datum(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}
