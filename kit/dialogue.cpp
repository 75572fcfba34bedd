#include "dialogue.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* SEED_PROMPT = " Random number seed (any integer) = ";
constexpr std::size_t SHOWN_ANSWER_CHARS = 40;

// The value a prompt asks for, as messages name it: the prompt without its leading
// blanks, its closing "=" and its hint in parentheses (" Samples(<10000) = " names
// "Samples"); an index such as the one of "p(2)=" is part of the name.
void value_name(const char* prompt, char* name, std::size_t size)
{
    while (*prompt == ' ')
        ++prompt;
    std::size_t length = std::strlen(prompt);
    while (length > 0 && (prompt[length - 1] == ' ' || prompt[length - 1] == '='))
        --length;
    for (std::size_t i = 0; i < length; ++i) {
        if (prompt[i] != '(')
            continue;
        std::size_t j = i + 1;
        while (j < length && prompt[j] >= '0' && prompt[j] <= '9')
            ++j;
        if (j < length && prompt[j] == ')' && j > i + 1)
            continue;
        length = i;
        while (length > 0 && prompt[length - 1] == ' ')
            --length;
        break;
    }
    if (length >= size)
        length = size - 1;
    std::memcpy(name, prompt, length);
    name[length] = '\0';
}

// Ends the run on an answer that cannot be read, showing what stood in its place.
[[noreturn]] void unreadable(const char* prompt, const char* expected, const char* read_so_far)
{
    char name[128];
    value_name(prompt, name, sizeof name);
    char shown[SHOWN_ANSWER_CHARS + 1];
    std::size_t length = std::strlen(read_so_far);
    if (length > SHOWN_ANSWER_CHARS)
        length = SHOWN_ANSWER_CHARS;
    std::memcpy(shown, read_so_far, length);
    int c = std::getchar();
    while (c != EOF && length < SHOWN_ANSWER_CHARS && !std::strchr(" \t\n\v\f\r", c)) {
        shown[length++] = static_cast<char>(c);
        c = std::getchar();
    }
    shown[length] = '\0';
    if (length == 0)
        fail(EXIT_BAD_ANSWER, "cannot read %s: expected %s, found the end of input", name, expected);
    fail(EXIT_BAD_ANSWER, "cannot read %s: expected %s, found \"%s\"", name, expected, shown);
}

void prompt_for(const char* prompt)
{
    say("%s", prompt);
    if (std::fflush(stdout) != 0)
        file_failed("write", "standard output", errno);
}

// Reads a decimal integer with an optional sign after optional white space, as "%d"
// does, but ends the run instead of wrapping when it does not fit 32 bits.
std::int32_t read_integer(const char* prompt)
{
    constexpr const char* EXPECTED = "an integer";
    char text[SHOWN_ANSWER_CHARS + 1];
    std::size_t length = 0;
    int c = std::getchar();
    while (c != EOF && std::strchr(" \t\n\v\f\r", c))
        c = std::getchar();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        text[length++] = static_cast<char>(c);
        c = std::getchar();
    }
    std::int64_t magnitude = 0;
    bool digits = false;
    bool too_large = false;
    while (c >= '0' && c <= '9') {
        digits = true;
        if (length < SHOWN_ANSWER_CHARS)
            text[length++] = static_cast<char>(c);
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > static_cast<std::int64_t>(INT32_MAX) + 1) {
            too_large = true;
            magnitude = static_cast<std::int64_t>(INT32_MAX) + 1;
        }
        c = std::getchar();
    }
    text[length] = '\0';
    if (!digits) {
        if (c != EOF)
            std::ungetc(c, stdin);
        unreadable(prompt, EXPECTED, text);
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (too_large || value > INT32_MAX) {
        char name[128];
        value_name(prompt, name, sizeof name);
        fail(EXIT_BAD_ANSWER, "cannot read %s: expected an integer from %d to %d, found \"%s\"", name,
             INT32_MIN, INT32_MAX, text);
    }
    if (c != EOF)
        std::ungetc(c, stdin);
    return static_cast<std::int32_t>(value);
}

} // namespace

double ask_real(const char* prompt, const char* echo)
{
    prompt_for(prompt);
    double value = 0.0;
    if (std::scanf("%lf", &value) != 1)
        unreadable(prompt, "a number", "");
    say("%s", echo);
    return value;
}

float ask_single(const char* prompt)
{
    prompt_for(prompt);
    float value = 0.0f;
    if (std::scanf("%f", &value) != 1)
        unreadable(prompt, "a number", "");
    say("\n");
    return value;
}

std::int32_t ask_integer(const char* prompt)
{
    prompt_for(prompt);
    std::int32_t value = read_integer(prompt);
    say("\n");
    return value;
}

std::int32_t ask_seed()
{
    prompt_for(SEED_PROMPT);
    std::int32_t seed = read_integer(SEED_PROMPT);
    say("\n\n");
    return seed;
}

void say(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int written = std::vprintf(format, args);
    va_end(args);
    if (written < 0)
        file_failed("write", "standard output", errno);
}

