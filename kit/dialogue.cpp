#include "dialogue.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* REPORT_NAME = "datax.dat";
constexpr const char* SEED_PROMPT = " Random number seed (any integer) = ";
constexpr std::size_t SHOWN_ANSWER_CHARS = 40;

// Ends the run with one line on standard error, after what the console already shows.
[[noreturn]] void fail_with(int status, const char* format, std::va_list args)
{
    std::fflush(stdout);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    std::exit(status);
}

[[noreturn]] void fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

void fail(int status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    fail_with(status, format, args);
}

[[noreturn]] void file_failed(const char* doing, const char* name, int error)
{
    fail(EXIT_FILE_FAILED, "cannot %s %s: %s", doing, name, std::strerror(error ? error : EIO));
}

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

DataFile open_named(const char* name)
{
#ifdef SIGXFSZ
    // A write past the file-size limit must fail with an error we can report, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::FILE* stream = std::fopen(name, "w");
    if (stream == nullptr)
        file_failed("create", name, errno);
    return DataFile{stream, name};
}

void write_args(DataFile& file, const char* format, std::va_list args)
{
    errno = 0;
    if (std::vfprintf(file.stream, format, args) < 0)
        file_failed("write", file.name, errno);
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

DataFile open_file(const char* name)
{
    return open_named(name);
}

void write_to(DataFile& file, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    write_args(file, format, args);
    va_end(args);
}

void close_file(DataFile& file)
{
    errno = 0;
    bool failed = std::ferror(file.stream) != 0;
    if (std::fflush(file.stream) != 0)
        failed = true;
    int error = errno;
    if (std::fclose(file.stream) != 0) {
        failed = true;
        if (error == 0)
            error = errno;
    }
    file.stream = nullptr;
    if (failed)
        file_failed("write", file.name, error);
}

DataFile open_report(const char* title)
{
    DataFile report = open_named(REPORT_NAME);
    write_to(report, "%s", title);
    return report;
}

void path_first_line(DataFile& path, std::int32_t size)
{
    write_to(path, "%5.3f\t %10d\n", 0.0, size);
}

void path_jump_lines(DataFile& path, const char* format, double time, std::int32_t before,
                     std::int32_t after)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    write_to(path, format, time, before);
    write_to(path, format, time, after);
#pragma GCC diagnostic pop
}

void path_jump_lines(DataFile& path, const char* format, double time, double before, double after)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    write_to(path, format, time, before);
    write_to(path, format, time, after);
#pragma GCC diagnostic pop
}

int end_run()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        file_failed("write", "standard output", errno);
    return 0;
}

void refuse_unless(bool acceptable, const char* format, ...)
{
    if (acceptable)
        return;
    std::va_list args;
    va_start(args, format);
    fail_with(EXIT_BAD_ANSWER, format, args);
}

void refuse_negative_size(const char* name, std::int32_t size)
{
    refuse_unless(size >= 0, "%s %d is negative: it must be 0 or more", name, size);
}

void refuse_unless_positive_rate(const char* name, double rate, bool needed)
{
    refuse_unless(!needed || (rate > 0.0 && std::isfinite(rate)),
                  "%s %g is outside its range: it must be a positive finite number", name, rate);
}

std::int32_t grow_size(std::int32_t size, std::int32_t change)
{
    std::int64_t grown = static_cast<std::int64_t>(size) + change;
    if (grown > INT32_MAX || grown < INT32_MIN)
        fail(EXIT_BAD_ANSWER, "the population size passed %d, the largest size a run can hold", INT32_MAX);
    return static_cast<std::int32_t>(grown);
}
