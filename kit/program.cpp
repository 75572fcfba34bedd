#include "program.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "dialogue.h"
#include "failure.h"
#include "run_transaction.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif
#ifndef SUITE_DOCDIR
#error "SUITE_DOCDIR is set once, as the installed documentation's folder under the prefix"
#endif

namespace {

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

bool installed_example(const Program& program, char* path, std::size_t size);

void write_usage(Usage& to, const Program& program)
{
    add(to, "%s: %s.\n\n", program.name, program.summary);
    add(to, "Usage: %s            answer the prompts one by one\n", program.name);
    add(to, "       %s < ANSWERS  take the answers from a file, whitespace-separated\n", program.name);
    add(to, "       %s --help | --version | --describe\n", program.name);
    char example[4096];
    if (installed_example(program, example, sizeof example))
        add(to, "%s holds one set of answers.\n\n", example);
    else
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
        add(to, "%s %s", i == 0 ? "" : ",", program.files[i].name);
    add(to, ".\nThey take their names together when the run ends; a run that fails leaves the\n"
                     "folder as it was.%s\n\n",
                 program.console_items ? " The console shows one item per sample." : "");
    add(to, "Exit status: 0 the run finished; 1 a file could not be written, or another run is\n"
                     "writing in the folder; 2 an answer could not be read or is outside its range;\n"
                     "128+N stopped by signal N.\n");
}

// The example answers of an installed program: beside PREFIX/bin/NAME the documentation
// holds PREFIX/SUITE_DOCDIR/examples/NAME.txt. False when the program does not run from
// an installation (a build folder, say), or its folder cannot be told.
bool installed_example(const Program& program, char* path, std::size_t size)
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (slash == nullptr)
        return false;
    *slash = '\0';
    slash = std::strrchr(self, '/');
    if (slash == nullptr || std::strcmp(slash, "/bin") != 0)
        return false;
    *slash = '\0';
    int written = SUITE_DOCDIR[0] == '/'
                      ? std::snprintf(path, size, "%s/examples/%s.txt", SUITE_DOCDIR, program.name)
                      : std::snprintf(path, size, "%s/%s/examples/%s.txt", self, SUITE_DOCDIR, program.name);
    struct stat status;
    return written > 0 && static_cast<std::size_t>(written) < size && stat(path, &status) == 0 &&
           S_ISREG(status.st_mode);
}

// A JSON string: the text between quotes, with quotes, backslashes and control
// characters escaped.
void add_json_string(Usage& to, const char* text)
{
    add(to, "\"");
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\')
            add(to, "\\%c", byte);
        else if (byte == '\t')
            add(to, "\\t");
        else if (byte == '\n')
            add(to, "\\n");
        else if (byte < 0x20)
            add(to, "\\u%04x", byte);
        else
            add(to, "%c", byte);
    }
    add(to, "\"");
}

const char* family_text(Family family)
{
    switch (family) {
    case Family::birthdeath:
        return "birthdeath";
    case Family::markov:
        return "markov";
    case Family::lifespan:
        return "lifespan";
    }
    return "";
}

const char* kind_key(const Prompt& prompt)
{
    switch (prompt.kind) {
    case AnswerKind::real:
        return "real";
    case AnswerKind::single:
        return "single";
    case AnswerKind::integer:
        return "integer";
    case AnswerKind::law_without_p1:
    case AnswerKind::law_with_p1:
        return "law";
    }
    return "";
}

void describe_answer(Usage& to, const Prompt& prompt)
{
    char name[128];
    if (is_law(prompt))
        std::snprintf(name, sizeof name, "%s", prompt.text);
    else
        answer_name(prompt.text, name, sizeof name);
    add(to, "    {\"key\": ");
    add_json_string(to, prompt.key);
    add(to, ", \"name\": ");
    add_json_string(to, name);
    add(to, ", \"prompt\": ");
    add_json_string(to, prompt.text);
    add(to, ", \"kind\": \"%s\"", kind_key(prompt));
    if (is_law(prompt)) {
        char l = prompt.letter;
        add(to, ", \"letter\": \"%c\", \"items\": [\"%c(0)\", ", l, l);
        if (prompt.kind == AnswerKind::law_with_p1)
            add(to, "\"%c(1)\", ", l);
        add(to, "\"%c(2)\", \"%c(3)\"]", l, l);
    }
    add(to, "}");
}

void describe_file(Usage& to, const ResultFile& file)
{
    add(to, "    {\"name\": ");
    add_json_string(to, file.name);
    add(to, ", \"holds\": ");
    add_json_string(to, file.holds);
    add(to, ", \"columns\": [");
    // The column names are separated by tabs.
    const char* from = file.columns;
    while (*from != '\0') {
        const char* tab = std::strchr(from, '\t');
        std::size_t length = tab == nullptr ? std::strlen(from) : static_cast<std::size_t>(tab - from);
        char column[128];
        std::snprintf(column, sizeof column, "%.*s", static_cast<int>(length), from);
        if (from != file.columns)
            add(to, ", ");
        add_json_string(to, column);
        from += length;
        if (*from == '\t')
            ++from;
    }
    add(to, "], \"staircase\": %s}", file.staircase ? "true" : "false");
}

// The description "--describe" writes: the program's table as JSON, for the tools, the
// tests and the other front ends.
void write_description(Usage& to, const Program& program)
{
    add(to, "{\n  \"name\": ");
    add_json_string(to, program.name);
    add(to, ",\n  \"version\": \"%s\",\n  \"summary\": ", SUITE_VERSION);
    add_json_string(to, program.summary);
    add(to, ",\n  \"family\": \"%s\",\n  \"answers\": [\n", family_text(program.family));
    for (std::size_t i = 0; i < program.answers.size(); ++i) {
        describe_answer(to, *program.answers[i]);
        add(to, "%s\n", i + 1 < program.answers.size() ? "," : "");
    }
    add(to, "  ],\n  \"files\": [\n");
    for (std::size_t i = 0; i < program.files.size(); ++i) {
        describe_file(to, program.files[i]);
        add(to, "%s\n", i + 1 < program.files.size() ? "," : "");
    }
    add(to, "  ],\n  \"console_items\": %s,\n", program.console_items ? "true" : "false");
    add(to, "  \"exit_statuses\": [\n"
            "    {\"status\": 0, \"means\": \"the run finished\"},\n"
            "    {\"status\": 1, \"means\": \"a file could not be written, or another run is writing in the folder\"},\n"
            "    {\"status\": 2, \"means\": \"an answer could not be read or is outside its range\"},\n"
            "    {\"status\": \"128+N\", \"means\": \"stopped by signal N\"}\n"
            "  ]\n}\n");
}

} // namespace

void start_program(const Program& program, int argc, char** argv)
{
    for (const ResultFile& file : program.files)
        expect_run_file(file.name);
    if (argc <= 1)
        return;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        Usage usage{};
        write_usage(usage, program);
        say("%s", usage.text);
        std::exit(end_run());
    }
    if (argc == 2 && std::strcmp(argv[1], "--describe") == 0) {
        Usage description{};
        write_description(description, program);
        say("%s", description.text);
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
