#include "script_numbers.h"

#include <cstdio>

std::string datum(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string shown(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
