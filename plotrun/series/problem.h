#pragma once
// A reason to draw nothing: one line for standard error (without the line end) and the
// exit status plotrun ends with.

#include <string>

namespace plot {

struct Problem {
    int status = 0; // 0: none
    std::string message;
};

} // namespace plot
