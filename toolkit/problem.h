#pragma once
// A reason to go no further: one line for standard error (without the line end) and the
// exit status the tool ends with.

#include <string>

struct Problem {
    int status = 0; // 0: none
    std::string message;
};
