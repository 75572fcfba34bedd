#include "program.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogue.h"
#include "failure.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace {

// The program that started, set once before anything else happens.
const Program* started = nullptr;

const char* kind_text(const Prompt& prompt)
{
    switch (prompt.kind) {
    case AnswerKind::real:
        return "a real number";
    case AnswerKind::single:
        return "a real number (held in single precision)";
    case AnswerKind::integer:
        return "an integer";
    case AnswerKind::law_without_p1:
        return "three real numbers; %c(1) is 0 and %c(4) what remains";
    case AnswerKind::law_with_p1:
        return "four real numbers; %c(4) is what remains";
    }
    return "";
}

bool is_law(const Prompt& prompt)
{
    return prompt.kind == AnswerKind::law_without_p1 || prompt.kind == AnswerKind::law_with_p1;
}

// The usage text, formatted into `text`.
struct Usage {
    char text[8192];
    std::size_t used;
};

void add(Usage& usage, const char* format, ...) __attribute__((format(printf, 2, 3)));

void add(Usage& usage, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int length = std::vsnprintf(usage.text + usage.used, sizeof usage.text - usage.used, format, args);
    va_end(args);
    if (length > 0)
        usage.used = std::min(usage.used + static_cast<std::size_t>(length), sizeof usage.text - 1);
}

void write_usage(Usage& to, const Program& program)
{
    add(to, "%s: %s.\n\n", program.name, program.summary);
    add(to, "Usage: %s            answer the prompts one by one\n", program.name);
    add(to, "       %s < ANSWERS  take the answers from a file, whitespace-separated\n", program.name);
    add(to, "       %s --help | --version\n", program.name);
    add(to, "The suite's examples/%s.txt holds one set of answers.\n\n", program.name);
    add(to, "Answers, in the order asked:\n");
    int number = 0;
    for (const Prompt* prompt : program.answers) {
        char name[128];
        char kind[128];
        if (is_law(*prompt)) {
            char l = prompt->letter;
            if (prompt->kind == AnswerKind::law_without_p1)
                std::snprintf(name, sizeof name, "%c(0) %c(2) %c(3), %s", l, l, l, prompt->text);
            else
                std::snprintf(name, sizeof name, "%c(0) %c(1) %c(2) %c(3), %s", l, l, l, l, prompt->text);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(kind, sizeof kind, kind_text(*prompt), l, l);
#pragma GCC diagnostic pop
        } else {
            answer_name(prompt->text, name, sizeof name);
            std::snprintf(kind, sizeof kind, "%s", kind_text(*prompt));
        }
        if (std::strlen(name) <= 44)
            add(to, "  %2d. %-44s %s\n", ++number, name, kind);
        else
            add(to, "  %2d. %s\n      %-44s %s\n", ++number, name, "", kind);
    }
    add(to, "\nFiles, written in the current folder:");
    for (std::size_t i = 0; i < program.files.size(); ++i)
        add(to, "%s %s", i == 0 ? "" : ",", program.files[i]);
    add(to, ".\nThey take their names together when the run ends; a run that fails leaves the\n"
                     "folder as it was.%s\n\n",
                 program.console_items ? " The console shows one item per sample." : "");
    add(to, "Exit status: 0 the run finished; 1 a file could not be written, or another run is\n"
                     "writing in the folder; 2 an answer could not be read or is outside its range;\n"
                     "128+N stopped by signal N.\n");
}

} // namespace

std::span<const char* const> program_files()
{
    return started == nullptr ? std::span<const char* const>() : started->files;
}

void start_program(const Program& program, int argc, char** argv)
{
    started = &program;
    if (argc <= 1)
        return;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        Usage usage{};
        write_usage(usage, program);
        say("%s", usage.text);
        std::exit(end_run());
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        say("%s (population processes) %s\n", program.name, SUITE_VERSION);
        std::exit(end_run());
    }
    Usage usage{};
    add(usage, "%s: unknown argument \"%s\"; the answers are read from standard input\n\n", program.name, argv[1]);
    write_usage(usage, program);
    // The failure adds the last line end itself.
    usage.text[usage.used - 1] = '\0';
    fail(EXIT_BAD_ANSWER, "%s", usage.text);
}
