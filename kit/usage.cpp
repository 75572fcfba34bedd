/*
 * Composes the help text of one program and appends it piece by piece to a Text the caller
 * supplies. Names, answers and files come from the program's table, so a changed prompt changes
 * the help with it. write_usage fixes the order of the parts and hands the keys and limits to
 * write_keys. Lines with a fixed layout go straight to the output, while running prose is gathered
 * in a TextBuffer first and then wrapped as one paragraph. The file system is consulted once, to
 * name the example answers by their real path.
 */
#include "usage.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#ifndef SUITE_DOCDIR
#error "SUITE_DOCDIR is set once, as the installed documentation's folder under the prefix"
#endif

namespace {

// The example answers of an installed program: beside PREFIX/bin/NAME the documentation
// holds PREFIX/SUITE_DOCDIR/examples/NAME.txt. False when the program does not run from
// an installation (a build folder, say), or its folder cannot be told.
bool installed_example(const Program& program, char* path, std::size_t size)
{
    char self[4096];
    // readlink writes no terminating zero, so one byte is kept back for the one set below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (slash == nullptr)
        return false;
    *slash = '\0';
    // With the program's name cut off, the last component must be the bin folder:
    // "/usr/local/bin/broodpath" has become "/usr/local/bin", the slash now points at "/bin", and
    // cutting there leaves the prefix "/usr/local".
    slash = std::strrchr(self, '/');
    if (slash == nullptr || std::strcmp(slash, "/bin") != 0)
        return false;
    *slash = '\0';
    // An absolute documentation folder stands by itself; a relative one is taken below the prefix
    // found above.
    int written = SUITE_DOCDIR[0] == '/'
                      ? std::snprintf(path, size, "%s/examples/%s.txt", SUITE_DOCDIR, program.name)
                      : std::snprintf(path, size, "%s/%s/examples/%s.txt", self, SUITE_DOCDIR, program.name);
    struct stat status;
    // snprintf returns the length the whole path needs, so a value of size or more means it was
    // cut short. The path is filled in even when the result is false, and counts only when it is
    // true.
    return written > 0 && static_cast<std::size_t>(written) < size && stat(path, &status) == 0 &&
           S_ISREG(status.st_mode);
}

// The keys of the answers, in the order asked, and what the answers from a file or by
// name have in common with the typed ones.
void write_keys(Text& to, const Program& program)
{
    constexpr std::size_t WIDTH = 84;
    TextBuffer<4096> paragraph;
    add(paragraph, "Keys, in the same order:");
    const Prompt* law = nullptr;
    for (const Prompt* prompt : program.answers) {
        add(paragraph, " --%s", prompt->key);
        // Only the first law is kept, so one example of the comma-separated form appears however
        // many laws are asked.
        if (law == nullptr && is_law(*prompt))
            law = prompt;
    }
    if (law != nullptr)
        add(paragraph, ". A law is one comma-separated value: --%s %s", law->key,
            law->kind == AnswerKind::law_with_p1 ? "0.2,0.3,0.3,0.1" : "0.25,0.5,0.25");
    add(paragraph, ". Answers in a file or on standard input are separated by blanks or line breaks, and "
                   "\"#\" starts a comment up to the end of its line. Every way in reads and refuses the answers "
                   "alike and writes the same files; without prompts the console shows only what follows the "
                   "dialogue.");
    add(to, "\n");
    add_wrapped(to, paragraph.data, WIDTH);

    // The limits the prompts state, each once.
    paragraph.used = 0;
    add(paragraph, "The limits the prompts state in parentheses (");
    int stated = 0;
    for (std::size_t i = 0; i < program.answers.size(); ++i) {
        const char* open = std::strchr(program.answers[i]->text, '(');
        // The limit runs from the first "(" to the last ")" after it, so parentheses nested inside
        // stay part of it. " Time to be observed (positive number) = " yields "positive number".
        const char* close = open == nullptr ? nullptr : std::strrchr(open, ')');
        // Laws and the seed are left out; the seed is recognised by the address of its prompt, not
        // by its text.
        if (is_law(*program.answers[i]) || close == nullptr || program.answers[i] == &SEED_PROMPT)
            continue;
        bool repeated = false;
        for (std::size_t j = 0; j < i && !repeated; ++j) {
            const char* earlier = std::strchr(program.answers[j]->text, '(');
            // The comparison covers the "(" and the text after it but not the ")": 16 characters
            // for "(positive number)", of which the 15 inside are printed below.
            repeated = earlier != nullptr && std::strncmp(earlier, open, static_cast<std::size_t>(close - open)) == 0;
        }
        if (!repeated)
            add(paragraph, "%s\"%.*s\"", stated++ == 0 ? "" : ", ", static_cast<int>(close - open - 1), open + 1);
    }
    add(paragraph, ") are advice and not checked as they stand. An answer is refused (exit status 2, one line "
                   "naming it and its valid range) only when it cannot be read as its kind, is not a number, or "
                   "would leave the run undefined: a negative size, a rate that a jump needs but that is not "
                   "positive and finite, a time or a law that would make a result infinite, a bound of the "
                   "program's tables.");
    // Without any stated limit the whole paragraph is dropped, the sentences on refused answers
    // included.
    if (stated > 0) {
        add(to, "\n");
        add_wrapped(to, paragraph.data, WIDTH);
    }
}

} // namespace

// The usage "--help" writes: what the program simulates, the ways to give the answers,
// the answers with their kinds and keys, the files and the exit statuses.
void write_usage(Text& to, const Program& program)
{
    add(to, "%s: %s.\n\n", program.name, program.summary);
    // The usage lines alone, in the form a manual page's synopsis is read from.
    add(to, "Usage: %s [< ANSWERS]\n", program.name);
    add(to, "  or:  %s --answers FILE\n", program.name);
    add(to, "  or:  %s --KEY VALUE ...\n", program.name);
    add(to, "  or:  %s --check --KEY VALUE ... | --check --answers FILE\n", program.name);
    add(to, "  or:  %s -h | --help | --version | --describe\n\n", program.name);
    add(to, "  (no argument)       answer the prompts one by one\n"
            "  < ANSWERS           take the answers from a file, whitespace-separated\n"
            "  --answers FILE      the same without prompts; FILE holds nothing else\n"
            "  --KEY VALUE ...     every answer by its key, without prompts\n"
            "  --check ...         only read and check the answers given after it, as a run\n"
            "                      refuses them, and end with status 0 before any file is\n"
            "                      touched; nothing is written on standard output\n");
    char example[4096];
    // A full path is printed only when the file is really there; otherwise the text names it
    // relative to the suite.
    if (installed_example(program, example, sizeof example))
        add(to, "%s holds one set of answers.\n\n", example);
    else
        add(to, "The suite's examples/%s.txt holds one set of answers.\n\n", program.name);
    add(to, "Answers, in the order asked:\n");
    int number = 0;
    for (const Prompt* prompt : program.answers) {
        TextBuffer<128> name;
        if (is_law(*prompt)) {
            for (int item = 0; item < answer_items(*prompt); ++item)
                add(name, "%s ", law_item_name(*prompt, item).text);
            // Each item name was added with a blank behind it, and the last blank becomes the
            // comma before the law's text. This needs a law of at least one item, or the index
            // would fall before the buffer.
            name.data[name.used - 1] = ',';
            add(name, " %s", prompt->text);
        } else {
            add(name, "%s", display_name(*prompt).text);
        }
        KindText kind = kind_text(*prompt);
        // A name of up to 44 characters shares its line with the kind. A longer one gets a line of
        // its own, and the kind goes below it in the usual column: 6 characters for the number, 44
        // for the name and a blank.
        if (name.used <= 44)
            add(to, "  %2d. %-44s %s\n", ++number, name.data, kind.text);
        else
            add(to, "  %2d. %s\n      %-44s %s\n", ++number, name.data, "", kind.text);
    }
    // Has to follow the numbered list, since its first words refer to that order.
    write_keys(to, program);
    TextBuffer<2048> files;
    add(files, "Files, written in the current folder:");
    for (std::size_t i = 0; i < program.files.size(); ++i)
        add(files, "%s %s", i == 0 ? "" : ",", program.files[i].name);
    // The run record is not among broodpath's own files, so it is named here, after the list.
    add(files, ", and last %s, %s. They take their names together when the run ends; a run that fails leaves "
               "the folder as it was.%s",
        RUN_RECORD_FILE.name, RUN_RECORD_FILE.holds,
        program.console_items ? " The console shows one item per sample." : "");
    add(to, "\n");
    add_wrapped(to, files.data, 84);
    add(to, "\n");
    TextBuffer<512> statuses;
    add(statuses, "Exit status:");
    for (std::size_t i = 0; i < std::size(EXIT_STATUSES); ++i)
        add(statuses, " %s %s%s", EXIT_STATUSES[i].status, EXIT_STATUSES[i].means,
            i + 1 < std::size(EXIT_STATUSES) ? ";" : ".");
    add_wrapped(to, statuses.data, 82);
}
