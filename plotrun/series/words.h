#pragma once
// How the pictures name the answers and write numbers into titles and legends.

#include <string>

#include "description.h"

namespace plot {

// The programs as their descriptions give them.
using namespace suite;

// An answer's symbol for a title ("λ") and its words for an axis ("birth rate λ").
struct AnswerName {
    std::string symbol;
    std::string words;
};

AnswerName answer_name(const ProgramDescription& program, const std::string& key);

// A number as a reader writes it: the shortest decimal that reads back as the same
// double, so that an exact answer (0.0004, 0.3333333) is shown as it was given.
std::string exact_text(double value);

// A number rounded to `digits` significant digits, for values plotrun computed.
std::string rounded_text(double value, int digits = 4);

} // namespace plot
