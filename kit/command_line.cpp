#include "program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "describe.h"
#include "dialogue.h"
#include "failure.h"
#include "record.h"
#include "refusals.h"
#include "run_transaction.h"
#include "text.h"
#include "usage.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace {

// The usage and the description are formatted into a text of this size.
using Usage = TextBuffer<16384>;

// The largest answers file: far more than any dialogue's items with comments.
constexpr int ANSWERS_FILE_LIMIT = 1 << 20;

// "--answers FILE": the dialogue's items from FILE.
void take_answers_file(int argc, char** argv)
{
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
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        refuse_at(NO_ANSWER, "cannot read the answers from %s: it is not a regular file", argv[2]);
    if (status.st_size > ANSWERS_FILE_LIMIT)
        refuse_at(NO_ANSWER, "cannot read the answers from %s: it is larger than %d bytes", argv[2],
                  ANSWERS_FILE_LIMIT);
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(descriptor, "r");
    if (file == nullptr)
        refuse_at(NO_ANSWER, "cannot read the answers from %s: %s", argv[2], std::strerror(errno));
    answers_from_file(file, argv[2]);
}

// The items of the answers given by name, in the dialogue's order: one for a number, one
// for each probability of a law.
constexpr std::size_t MAX_NAMED_ITEMS = 64;
constexpr std::size_t LAW_TEXT_CHARS = 4096;
const char* named_items[MAX_NAMED_ITEMS];
char law_text[LAW_TEXT_CHARS];

// The index of the answer whose key `argument` ("--KEY") names, or -1.
int answer_of_key(const Program& program, const char* argument)
{
    for (std::size_t i = 0; i < program.answers.size(); ++i)
        if (std::strcmp(argument + 2, program.answers[i]->key) == 0)
            return static_cast<int>(i);
    return -1;
}

// Splits a law's comma list into its items, kept in `law_text`.
std::size_t add_law_items(const Prompt& law, const char* value, std::size_t count, std::size_t& text_used)
{
    std::size_t length = std::strlen(value);
    if (text_used + length + 1 > LAW_TEXT_CHARS)
        refuse_at(at_answer(law), "the value of --%s is too long", law.key);
    char* copy = law_text + text_used;
    std::memcpy(copy, value, length + 1);
    text_used += length + 1;
    int entries = 0;
    for (char* item = copy;; ++entries) {
        char* comma = std::strchr(item, ',');
        if (entries < answer_items(law))
            named_items[count + static_cast<std::size_t>(entries)] = item;
        if (comma == nullptr)
            break;
        *comma = '\0';
        item = comma + 1;
    }
    ++entries;
    if (entries != answer_items(law)) {
        TextBuffer<64> names;
        for (int item = 0; item < answer_items(law); ++item)
            add(names, "%s%s", item == 0 ? "" : ",", law_item_name(law, item).text);
        refuse_at(at_answer(law), "--%s needs %d comma-separated probabilities %s, found %d", law.key,
                  answer_items(law), names.data, entries);
    }
    return count + static_cast<std::size_t>(entries);
}

// "--KEY VALUE ...": every answer of the dialogue by its key, each once.
void take_named_answers(const Program& program, int argc, char** argv)
{
    const char* values[MAX_ANSWERS] = {};
    for (int i = 1; i < argc; i += 2) {
        const char* argument = argv[i];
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
    set_message_prefix(program.name);
    record_program(program.name, SUITE_VERSION);
    hold_notes();
    for (const ResultFile& file : program.files)
        expect_run_file(file.name);
    expect_run_file(RUN_RECORD_FILE.name);
    if (argc <= 1)
        return;
    const char* first = argv[1];
    bool help = std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0;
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
        say("%s", text.data);
        std::exit(end_run());
    }
    if (std::strcmp(first, "--check") == 0) {
        // "--check" and then the answers as a run takes them, by name or from a file.
        check_answers_only();
        --argc;
        ++argv;
        first = argc > 1 ? argv[1] : "";
        bool answers_follow = std::strcmp(first, "--answers") == 0 || (first[0] == '-' && first[1] == '-' &&
                                                                        first[2] != '\0');
        if (!answers_follow)
            refuse_at(NO_ANSWER, "--check needs the answers after it: --check --KEY VALUE ... or --check --answers FILE");
    }
    if (std::strcmp(first, "--answers") == 0) {
        take_answers_file(argc, argv);
        return;
    }
    if (first[0] == '-' && first[1] == '-' && first[2] != '\0') {
        take_named_answers(program, argc, argv);
        return;
    }
    refuse_at(NO_ANSWER, "unknown argument \"%s\"; %s --help lists the ways to give the answers", first,
              program.name);
}
