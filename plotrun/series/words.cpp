#include "words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "models.h"

namespace plot {

namespace {

struct Named {
    const char* key;
    const char* symbol;
    const char* words;
};

constexpr Named NAMES[] = {
    {"K", "K", "carrying capacity K"},
    {"birth_rate", "λ", "birth rate λ"},
    {"death_rate", "μ", "death rate μ"},
    {"rate", "λ", "rate of the exponential life time λ"},
    {"a", "a", "exponent of the life time a"},
    {"T", "T", "time T"},
    {"N0", "N_0", "initial size N_0"},
    {"N", "N", "population size N"},
    {"limit", "L", "size limit L"},
    {"S", "S", "samples S"},
    {"seed", "seed", "seed"},
};

} // namespace

AnswerName answer_name(const ProgramDescription& program, const std::string& key)
{
    // A model may name an answer its own way (the epidemic's infection rate b).
    for (const AnswerWords& name : model_of(program).names)
        if (key == name.key)
            return {name.symbol, name.words};
    // The birth-death programs name their initial size with a small n.
    if (key == "N0" && program.family == "birthdeath")
        return {"n_0", "initial size n_0"};
    for (const Named& name : NAMES)
        if (key == name.key)
            return {name.symbol, name.words};
    return {key, key};
}

std::string exact_text(double value)
{
    char text[40];
    // Whole numbers as a reader writes them, 2000 and not 2e+03.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // 17 significant digits identify any finite double, so the loop ends on a text that reads back
    // equal: 0.0004 stops at one digit, 1.0/3 at 16. NaN equals nothing, so a non-finite value
    // leaves on the first pass.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value || !std::isfinite(value))
            break;
    }
    return text;
}

std::string rounded_text(double value, int digits)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

} // namespace plot
