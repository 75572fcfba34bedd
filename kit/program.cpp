/*
 * Reads a program's command line against its table and settles where the dialogue's answers come
 * from: standard input, a file or the arguments themselves. start_program names the program and
 * its files to the message, record and file code first, then writes an information text and exits,
 * hands over a source of answers and returns, or refuses. The usage and the JSON description are
 * built from the same prompts and files as the run, so a change to the table shows in both. Code
 * after a refuse_at counts on it not returning.
 */
#include "program.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogue.h"
#include "failure.h"
#include "record.h"
#include "refusals.h"
#include "text.h"
#include "run_transaction.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif
#ifndef SUITE_DOCDIR
#error "SUITE_DOCDIR is set once, as the installed documentation's folder under the prefix"
#endif

namespace {

// The usage and the description are formatted into a text of this size.
using Usage = TextBuffer<16384>;

// Declared ahead because write_usage needs it before its definition.
bool installed_example(const Program& program, char* path, std::size_t size);

// The keys of the answers, in the order asked, and what the answers from a file or by
// name have in common with the typed ones.
void write_keys(Text& to, const Program& program)
{
    constexpr std::size_t WIDTH = 84;
    // The paragraph is gathered whole before it goes to `to`, since line breaks can be placed only
    // once the full text is known.
    TextBuffer<4096> paragraph;
    add(paragraph, "Keys, in the same order:");
    const Prompt* law = nullptr;
    for (const Prompt* prompt : program.answers) {
        add(paragraph, " --%s", prompt->key);
        // The first law stands as the example for all the program's laws; its key and its kind
        // must come from the same prompt.
        if (law == nullptr && is_law(*prompt))
            law = prompt;
    }
    // The sample values fit the number of entries asked: four when p(1) is entered, leaving 0.1
    // for the last probability, and three when it is not, leaving 0.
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
        // The limit runs from the first "(" to the last ")" after it, so parentheses inside a
        // limit stay part of it. Without a closing one, `close` is null and the prompt is passed
        // over.
        const char* open = std::strchr(program.answers[i]->text, '(');
        const char* close = open == nullptr ? nullptr : std::strrchr(open, ')');
        // The seed's prompt is recognised by its address, so a table must point to the shared
        // SEED_PROMPT and not to a copy with the same text.
        if (is_law(*program.answers[i]) || close == nullptr || program.answers[i] == &SEED_PROMPT)
            continue;
        bool repeated = false;
        for (std::size_t j = 0; j < i && !repeated; ++j) {
            const char* earlier = std::strchr(program.answers[j]->text, '(');
            repeated = earlier != nullptr && std::strncmp(earlier, open, static_cast<std::size_t>(close - open)) == 0;
        }
        // The precision leaves both parentheses out: "(<10000)" is listed as "<10000" in quotes.
        // `stated` grows only for a listed limit, so the first one gets no comma even when earlier
        // prompts were passed over.
        if (!repeated)
            add(paragraph, "%s\"%.*s\"", stated++ == 0 ? "" : ", ", static_cast<int>(close - open - 1), open + 1);
    }
    add(paragraph, ") are advice and not checked as they stand. An answer is refused (exit status 2, one line "
                   "naming it and its valid range) only when it cannot be read as its kind, is not a number, or "
                   "would leave the run undefined: a negative size, a rate that a jump needs but that is not "
                   "positive and finite, a time or a law that would make a result infinite, a bound of the "
                   "program's tables.");
    // Without any limit the sentence would hold an empty pair of parentheses, so the whole
    // paragraph is dropped.
    if (stated > 0) {
        add(to, "\n");
        add_wrapped(to, paragraph.data, WIDTH);
    }
}

void write_usage(Text& to, const Program& program)
{
    add(to, "%s: %s.\n\n", program.name, program.summary);
    // The usage lines alone, in the form a manual page's synopsis is read from.
    add(to, "Usage: %s [< ANSWERS]\n", program.name);
    add(to, "  or:  %s --answers FILE\n", program.name);
    add(to, "  or:  %s --KEY VALUE ...\n", program.name);
    add(to, "  or:  %s -h | --help | --version | --describe\n\n", program.name);
    add(to, "  (no argument)       answer the prompts one by one\n"
            "  < ANSWERS           take the answers from a file, whitespace-separated\n"
            "  --answers FILE      the same without prompts; FILE holds nothing else\n"
            "  --KEY VALUE ...     every answer by its key, without prompts\n");
    // The full path is shown only when the file is really there; otherwise the text names the
    // example by its place in the suite.
    char example[4096];
    if (installed_example(program, example, sizeof example))
        add(to, "%s holds one set of answers.\n\n", example);
    else
        add(to, "The suite's examples/%s.txt holds one set of answers.\n\n", program.name);
    add(to, "Answers, in the order asked:\n");
    int number = 0;
    for (const Prompt* prompt : program.answers) {
        TextBuffer<128> name;
        if (is_law(*prompt)) {
            // Each item adds its name and a blank, and the last blank is then overwritten with a
            // comma: "p(0) p(2) p(3) " becomes "p(0) p(2) p(3)," before the prompt's own text.
            // This needs a law to have at least one item.
            for (int item = 0; item < answer_items(*prompt); ++item)
                add(name, "%s ", law_item_name(*prompt, item).text);
            name.data[name.used - 1] = ',';
            add(name, " %s", prompt->text);
        } else {
            add(name, "%s", display_name(*prompt).text);
        }
        KindText kind = kind_text(*prompt);
        // A name longer than the 44-character column gets a line to itself, and the kind moves to
        // the next line. The six blanks there match the width of the number before a name, so the
        // kinds stay aligned.
        if (name.used <= 44)
            add(to, "  %2d. %-44s %s\n", ++number, name.data, kind.text);
        else
            add(to, "  %2d. %s\n      %-44s %s\n", ++number, name.data, "", kind.text);
    }
    write_keys(to, program);
    TextBuffer<2048> files;
    add(files, "Files, written in the current folder:");
    for (std::size_t i = 0; i < program.files.size(); ++i)
        add(files, "%s %s", i == 0 ? "" : ",", program.files[i].name);
    // The run record is not in the program's own list of files, so it is added here by hand, as it
    // is in write_description and start_program.
    add(files, ", and last %s, %s. They take their names together when the run ends; a run that fails leaves "
               "the folder as it was.%s",
        RUN_RECORD_FILE.name, RUN_RECORD_FILE.holds,
        program.console_items ? " The console shows one item per sample." : "");
    add(to, "\n");
    add_wrapped(to, files.data, 84);
    add(to, "\n");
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
    // The link names the running executable whatever the current folder or argv[0] is. readlink
    // does not end its text with a zero, so one byte is kept back for it.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    // The path is cut twice: "/usr/local/bin/NAME" becomes "/usr/local/bin", whose last part must
    // be "/bin", and then the prefix "/usr/local".
    char* slash = std::strrchr(self, '/');
    if (slash == nullptr)
        return false;
    *slash = '\0';
    slash = std::strrchr(self, '/');
    if (slash == nullptr || std::strcmp(slash, "/bin") != 0)
        return false;
    *slash = '\0';
    // An absolute documentation folder stands by itself; only a relative one is placed under the
    // prefix.
    int written = SUITE_DOCDIR[0] == '/'
                      ? std::snprintf(path, size, "%s/examples/%s.txt", SUITE_DOCDIR, program.name)
                      : std::snprintf(path, size, "%s/%s/examples/%s.txt", self, SUITE_DOCDIR, program.name);
    struct stat status;
    // A path cut short by the buffer is rejected before stat could look at a wrong name. On false,
    // `path` may still hold text, so callers must go by the result.
    return written > 0 && static_cast<std::size_t>(written) < size && stat(path, &status) == 0 &&
           S_ISREG(status.st_mode);
}

// Writes one JSON object without a comma or line break after it, since only the caller knows
// whether another follows.
void describe_answer(Text& to, const Prompt& prompt)
{
    add(to, "    {\"key\": ");
    // Texts from the table go through add_json_string, because a quote or a control character in
    // them would break the JSON; the fixed words from kind_name need no such care.
    add_json_string(to, prompt.key);
    add(to, ", \"name\": ");
    add_json_string(to, display_name(prompt).text);
    add(to, ", \"prompt\": ");
    add_json_string(to, prompt.text);
    add(to, ", \"kind\": \"%s\"", kind_name(prompt));
    // Only laws carry "letter" and "items", so a reader of the description must treat both as
    // optional.
    if (is_law(prompt)) {
        add(to, ", \"letter\": \"%c\", \"items\": [", prompt.letter);
        for (int item = 0; item < answer_items(prompt); ++item)
            add(to, "%s\"%s\"", item == 0 ? "" : ", ", law_item_name(prompt, item).text);
        add(to, "]");
    }
    add(to, ", \"kind_text\": ");
    add_json_string(to, kind_text(prompt).text);
    add(to, "}");
}

// Writes one JSON object for a file; like describe_answer it leaves the separator to the caller.
void describe_file(Text& to, const ResultFile& file)
{
    add(to, "    {\"name\": ");
    add_json_string(to, file.name);
    add(to, ", \"holds\": ");
    add_json_string(to, file.holds);
    add(to, ", \"columns\": [");
    // The column names are separated by tabs.
    const char* from = file.columns;
    // Each round takes the text up to the next tab or the end: "a\tb" gives "a" and "b". An empty
    // text gives an empty list, and a tab at the very end adds no empty column.
    while (*from != '\0') {
        const char* tab = std::strchr(from, '\t');
        std::size_t length = tab == nullptr ? std::strlen(from) : static_cast<std::size_t>(tab - from);
        char column[128];
        // A column name is cut at 127 bytes to fit with its closing zero.
        std::snprintf(column, sizeof column, "%.*s", static_cast<int>(length), from);
        if (from != file.columns)
            add(to, ", ");
        add_json_string(to, column);
        from += length;
        if (*from == '\t')
            ++from;
    }
    add(to, "], \"staircase\": %s, \"shape\": \"%s\", \"column_kinds\": [", is_staircase(file) ? "true" : "false",
        shape_name(file.shape));
    // The kinds stand in the same order as the columns above, so a reader can pair the two lists
    // by position.
    for (int column = 0; column < column_count(file); ++column)
        add(to, "%s\"%s\"", column == 0 ? "" : ", ", column_kind_name(file.kinds[column]));
    add(to, "]}");
}

// The description "--describe" writes: the program's table as JSON, for the tools, the
// tests and the other front ends.
void write_description(Text& to, const Program& program)
{
    add(to, "{\n  \"name\": ");
    add_json_string(to, program.name);
    add(to, ",\n  \"version\": \"%s\",\n  \"summary\": ", SUITE_VERSION);
    add_json_string(to, program.summary);
    add(to, ",\n  \"family\": \"%s\",\n  \"family_heading\": ", family_name(program.family));
    add_json_string(to, family_heading(program.family));
    add(to, ",\n  \"title\": ");
    add_json_string(to, program.title);
    // A missing subtitle leaves its key out altogether instead of writing null.
    if (program.subtitle != nullptr) {
        add(to, ",\n  \"subtitle\": ");
        add_json_string(to, program.subtitle);
    }
    add(to, ",\n  \"headline\": \"%s\",\n  \"headlines\": [", headline_name(program.headline));
    std::span<const char* const> headlines = headline_columns(program.headline);
    for (std::size_t i = 0; i < headlines.size(); ++i)
        add(to, "%s\"%s\"", i == 0 ? "" : ", ", headlines[i]);
    add(to, "],\n  \"answers\": [\n");
    for (std::size_t i = 0; i < program.answers.size(); ++i) {
        describe_answer(to, *program.answers[i]);
        // JSON allows no comma after the last element, so it is written only when another answer
        // follows.
        add(to, "%s\n", i + 1 < program.answers.size() ? "," : "");
    }
    add(to, "  ],\n  \"files\": [\n");
    // Each of these files can take a comma without a test, because the run record always follows
    // as the last element.
    for (const ResultFile& file : program.files) {
        describe_file(to, file);
        add(to, ",\n");
    }
    describe_file(to, RUN_RECORD_FILE);
    add(to, "\n");
    add(to, "  ],\n  \"console_items\": %s,\n", program.console_items ? "true" : "false");
    // The status for signals is a string, since "128+N" is not a JSON number; the other statuses
    // are numbers.
    add(to, "  \"exit_statuses\": [\n"
            "    {\"status\": 0, \"means\": \"the run finished\"},\n"
            "    {\"status\": 1, \"means\": \"a file could not be written, or another run is writing in the folder\"},\n"
            "    {\"status\": 2, \"means\": \"an answer could not be read or is outside its range\"},\n"
            "    {\"status\": \"128+N\", \"means\": \"stopped by signal N\"}\n"
            "  ]\n}\n");
}

// The largest answers file: far more than any dialogue's items with comments.
constexpr int ANSWERS_FILE_LIMIT = 1 << 20;

// "--answers FILE": the dialogue's items from FILE.
void take_answers_file(int argc, char** argv)
{
    // argv[1] is "--answers" here, so the name must be argv[2] and nothing may come after it.
    if (argc < 3)
        refuse_at(NO_ANSWER, "--answers needs the name of a file of answers");
    if (argc > 3)
        refuse_at(NO_ANSWER, "unknown argument \"%s\" after --answers %s", argv[3], argv[2]);
    // Opened without waiting (a FIFO would hold the run until someone writes to it) and
    // taken only as a regular file of a size that answers can have.
    int descriptor = open(argv[2], O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        refuse_at(NO_ANSWER, "cannot read the answers from %s: %s", argv[2], std::strerror(errno));
    struct stat status {};
    // The open descriptor is examined, not the name, so the file that is checked is the very one
    // that is read even if the name changes hands meanwhile.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        refuse_at(NO_ANSWER, "cannot read the answers from %s: it is not a regular file", argv[2]);
    if (status.st_size > ANSWERS_FILE_LIMIT)
        refuse_at(NO_ANSWER, "cannot read the answers from %s: it is larger than %d bytes", argv[2],
                  ANSWERS_FILE_LIMIT);
    // Non-blocking mode was wanted only for the opening; it is cleared, with the other flags kept,
    // before stdio reads through the descriptor.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(descriptor, "r");
    if (file == nullptr)
        refuse_at(NO_ANSWER, "cannot read the answers from %s: %s", argv[2], std::strerror(errno));
    // The stream is left open, as the answers are read from it by the dialogue's code.
    answers_from_file(file, argv[2]);
}

// The items of the answers given by name, in the dialogue's order: one for a number, one
// for each probability of a law.
constexpr std::size_t MAX_NAMED_ITEMS = 64;
// Room for the split texts of all laws of one command line together, closing zeros included.
constexpr std::size_t LAW_TEXT_CHARS = 4096;
// Entries point into argv or into law_text. Both outlive take_named_answers, so the pointers
// handed to the dialogue stay valid after it returns. The numbers and law items of one program
// must fit in MAX_NAMED_ITEMS together.
const char* named_items[MAX_NAMED_ITEMS];
char law_text[LAW_TEXT_CHARS];

// The index of the answer whose key `argument` ("--KEY") names, or -1.
int answer_of_key(const Program& program, const char* argument)
{
    // Skips the two dashes, which the caller has already found; a shorter argument must not be
    // passed.
    for (std::size_t i = 0; i < program.answers.size(); ++i)
        if (std::strcmp(argument + 2, program.answers[i]->key) == 0)
            return static_cast<int>(i);
    return -1;
}

// Splits a law's comma list into its items, kept in `law_text`.
std::size_t add_law_items(const Prompt& law, const char* value, std::size_t count, std::size_t& text_used)
{
    std::size_t length = std::strlen(value);
    // The extra 1 is the closing zero that the copy below takes along. The check is against what
    // earlier laws have left, as they share the buffer.
    if (text_used + length + 1 > LAW_TEXT_CHARS)
        refuse_at(at_answer(law), "the value of --%s is too long", law.key);
    char* copy = law_text + text_used;
    std::memcpy(copy, value, length + 1);
    text_used += length + 1;
    int entries = 0;
    // Commas become zeros, so "0.25,0.5,0.25" turns into three texts within one copy. Surplus
    // items are counted but not stored, which lets the refusal report the true number found
    // without writing past the law's places. Two commas in a row give an empty item, which is
    // passed on as it is.
    for (char* item = copy;; ++entries) {
        char* comma = std::strchr(item, ',');
        if (entries < answer_items(law))
            named_items[count + static_cast<std::size_t>(entries)] = item;
        if (comma == nullptr)
            break;
        *comma = '\0';
        item = comma + 1;
    }
    // The break leaves the loop before its increment, so the last item is counted here: two commas
    // make 3 entries.
    ++entries;
    if (entries != answer_items(law)) {
        TextBuffer<64> names;
        for (int item = 0; item < answer_items(law); ++item)
            add(names, "%s%s", item == 0 ? "" : ",", law_item_name(law, item).text);
        refuse_at(at_answer(law), "--%s needs %d comma-separated probabilities %s, found %d", law.key,
                  answer_items(law), names.data, entries);
    }
    // The new count is where the next answer's items begin.
    return count + static_cast<std::size_t>(entries);
}

// "--KEY VALUE ...": every answer of the dialogue by its key, each once.
void take_named_answers(const Program& program, int argc, char** argv)
{
    // Indexed by the answer's place in the table; null marks an answer not yet given, which serves
    // to find both repeated and missing ones.
    const char* values[MAX_ANSWERS] = {};
    // Arguments are taken in pairs, so a value that itself starts with "-", such as a negative
    // number, is not mistaken for a key.
    for (int i = 1; i < argc; i += 2) {
        const char* argument = argv[i];
        // The second character is read only after the first proved to be a dash, which keeps an
        // empty argument within its bounds.
        int answer = argument[0] == '-' && argument[1] == '-' ? answer_of_key(program, argument) : -1;
        if (answer < 0 || static_cast<std::size_t>(answer) >= MAX_ANSWERS)
            refuse_at(NO_ANSWER, "unknown answer key \"%s\"; %s --help lists the keys", argument, program.name);
        if (values[answer] != nullptr)
            refuse_at(NO_ANSWER, "the answer %s is given twice", argument);
        if (i + 1 >= argc)
            refuse_at(NO_ANSWER, "the answer %s has no value", argument);
        values[answer] = argv[i + 1];
    }
    std::size_t count = 0;
    std::size_t text_used = 0;
    // A second pass in table order puts the items in the order the dialogue asks for them,
    // whatever the order on the command line. It starts only once every pair has been read, so an
    // unknown or repeated key is refused before a missing one.
    for (std::size_t i = 0; i < program.answers.size(); ++i) {
        const Prompt& prompt = *program.answers[i];
        if (values[i] == nullptr)
            refuse_at(NO_ANSWER, "the answer --%s is missing: every answer must be given", prompt.key);
        if (is_law(prompt))
            count = add_law_items(prompt, values[i], count, text_used);
        else
            named_items[count++] = values[i];
    }
    answers_by_name({named_items, count});
}

} // namespace

void start_program(const Program& program, int argc, char** argv)
{
    // Comes first so that a refusal further down already carries the program's name.
    set_message_prefix(program.name);
    record_program(program.name, SUITE_VERSION);
    hold_notes();
    // The names are announced before the arguments are looked at, so they are known on each way of
    // giving the answers.
    for (const ResultFile& file : program.files)
        expect_run_file(file.name);
    expect_run_file(RUN_RECORD_FILE.name);
    // Without arguments nothing is set up here and the dialogue keeps its default source, standard
    // input.
    if (argc <= 1)
        return;
    const char* first = argv[1];
    bool help = std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0;
    // These options are recognised only as the first argument and must stand alone.
    if (help || std::strcmp(first, "--describe") == 0 || std::strcmp(first, "--version") == 0) {
        if (argc > 2)
            refuse_at(NO_ANSWER, "unknown argument \"%s\" after %s", argv[2], first);
        Usage text;
        if (help)
            write_usage(text, program);
        else if (std::strcmp(first, "--describe") == 0)
            write_description(text, program);
        else
            add(text, "%s (population processes) %s\n", program.name, SUITE_VERSION);
        // Printed through "%s" because the text is data: a percent sign in it must not be read as
        // a format.
        say("%s", text.data);
        std::exit(end_run());
    }
    // Compared before the keys are tried, so a prompt whose key is "answers" could not be given
    // first; the same holds for the option words above.
    if (std::strcmp(first, "--answers") == 0) {
        take_answers_file(argc, argv);
        return;
    }
    // A bare "--" names no key and falls through to the refusal below, as do single-dash words and
    // plain file names.
    if (first[0] == '-' && first[1] == '-' && first[2] != '\0') {
        take_named_answers(program, argc, argv);
        return;
    }
    refuse_at(NO_ANSWER, "unknown argument \"%s\"; %s --help lists the ways to give the answers", first,
              program.name);
}
