#include "dialogue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "failure.h"
#include "format.h"
#include "record.h"
#include "refusals.h"

namespace {

constexpr std::size_t SHOWN_ANSWER_CHARS = 40;

struct Item {
    char text[ITEM_CHARS + 1];
    std::size_t length; // 0 at the end of input
    bool cut;           // longer than ITEM_CHARS
    bool given;         // a value given by name, which may be empty
};

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where the items come from: standard input (the typed dialogue), a file given by
// --answers, or the values given by name on the command line, in the dialogue's order.
struct Source {
    std::FILE* stream = stdin;
    const char* file_name = nullptr; // the --answers file, whose left-over items are refused
    std::span<const char* const> named;
    std::size_t next_named = 0;
    bool by_name = false;
    bool quiet = false; // no prompts, echoes or dialogue lines on the console
};

Source source;

void keep_char(Item& item, int c)
{
    if (item.length < ITEM_CHARS)
        item.text[item.length++] = static_cast<char>(c);
    else
        item.cut = true;
}

// "#" starts a comment that runs to the end of its line; no answer contains one, so the
// comment also ends an item it follows without a blank.
int skip_comment(int c)
{
    while (c != EOF && c != '\n')
        c = std::getc(source.stream);
    return c;
}

Item read_stream_item()
{
    Item item{};
    int c = std::getc(source.stream);
    while (c != EOF && (is_blank(c) || c == '#'))
        c = c == '#' ? skip_comment(c) : std::getc(source.stream);
    // An item too long for any answer is refused as soon as it is known to be, so that
    // an input without end (a device of zeros) is not read on.
    while (c != EOF && !is_blank(c) && c != '#' && !item.cut) {
        keep_char(item, c);
        c = std::getc(source.stream);
    }
    if (c == '#')
        skip_comment(c);
    item.text[item.length] = '\0';
    return item;
}

// A value given by name is one item as it stands, blanks and all, so that it meets the
// same reading and refusals as a typed one.
Item read_named_item()
{
    Item item{};
    if (source.next_named < source.named.size()) {
        for (const char* c = source.named[source.next_named++]; *c != '\0'; ++c)
            keep_char(item, static_cast<unsigned char>(*c));
        item.given = true;
    }
    item.text[item.length] = '\0';
    return item;
}

Item read_item()
{
    return source.by_name ? read_named_item() : read_stream_item();
}

// What the dialogue asks for at one prompt: an answer, or an item of a law answer. The
// refusals of what stands in its place name it.
struct Asked {
    const Prompt& answer;
    int item; // -1 for the whole answer
};

RefusalPlace place_of(const Asked& asked)
{
    return asked.item < 0 ? at_answer(asked.answer) : at_item(asked.answer, asked.item);
}

// Ends the run on an answer that cannot be read, naming the value asked for and showing
// the item that stood in its place.
[[noreturn]] void unreadable(const Asked& asked, const char* expected, const Item& item)
{
    DisplayName shown = display_name(asked.answer);
    if (asked.item >= 0)
        std::snprintf(shown.text, sizeof shown.text, "%s", law_item_name(asked.answer, asked.item).text);
    const char* name = shown.text;
    if (item.length == 0 && !item.given)
        refuse_at(place_of(asked), "cannot read %s: expected %s, found the end of input", name, expected);
    bool shortened = item.cut || item.length > SHOWN_ANSWER_CHARS;
    // The item as one line: a NUL, a line end or another control character shows as "?".
    char shown_item[SHOWN_ANSWER_CHARS + 1];
    std::size_t shown_length = std::min(item.length, SHOWN_ANSWER_CHARS);
    for (std::size_t i = 0; i < shown_length; ++i) {
        auto c = static_cast<unsigned char>(item.text[i]);
        shown_item[i] = c < 0x20 || c == 0x7f ? '?' : item.text[i];
    }
    shown_item[shown_length] = '\0';
    refuse_at(place_of(asked), "cannot read %s: expected %s, found \"%s%s\"", name, expected, shown_item,
              shortened ? "..." : "");
}

// Whether the item holds a NUL or a blank: no answer does, however it is given (a value
// by name is one item as it stands, and the conversions would read up to the NUL or
// past a leading blank).
bool holds_nul_or_blank(const Item& item)
{
    for (std::size_t i = 0; i < item.length; ++i)
        if (item.text[i] == '\0' || is_blank(static_cast<unsigned char>(item.text[i])))
            return true;
    return false;
}

void prompt_for(const char* prompt)
{
    if (source.quiet)
        return;
    say("%s", prompt);
    if (std::fflush(stdout) != 0)
        file_failed("write", "standard output", errno);
}

// An integer answer is an optional sign and decimal digits, nothing else, and must fit
// 32 bits.
std::int32_t read_integer(const Asked& asked, const Item& item)
{
    const char* digits = item.text;
    if (*digits == '+' || *digits == '-')
        ++digits;
    bool well_formed = *digits != '\0' && !item.cut && !holds_nul_or_blank(item);
    for (const char* c = digits; *c != '\0'; ++c)
        well_formed = well_formed && *c >= '0' && *c <= '9';
    if (!well_formed)
        unreadable(asked, "an integer", item);
    errno = 0;
    long long value = std::strtoll(item.text, nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        refuse_at(place_of(asked), "cannot read %s: expected an integer from %d to %d, found \"%.*s\"",
                  display_name(asked.answer).text, INT32_MIN, INT32_MAX, static_cast<int>(SHOWN_ANSWER_CHARS),
                  item.text);
    return static_cast<std::int32_t>(value);
}

// A real answer is exactly what the conversion accepts as the whole item (so hex and
// infinity forms keep their meaning); "1,5" or "2x" is refused, never read in part.
template <typename Real>
Real read_real(const Asked& asked, const Item& item, Real (*convert)(const char*, char**))
{
    char* end = nullptr;
    Real value = item.length == 0 || item.cut ? Real(0) : convert(item.text, &end);
    if (item.length == 0 || item.cut || end != item.text + item.length || holds_nul_or_blank(item))
        unreadable(asked, "a number", item);
    return value;
}

void echo(const char* text)
{
    say("%s", text);
}

// Items after the seed in a file given by --answers mean that the file was written for
// another dialogue; on standard input they are left unread.
void refuse_left_over_items()
{
    if (source.file_name == nullptr)
        return;
    Item extra = read_stream_item();
    if (extra.length == 0)
        return;
    bool shortened = extra.cut || extra.length > SHOWN_ANSWER_CHARS;
    refuse_at(NO_ANSWER, "%s holds more items than the dialogue asks for: \"%.*s%s\" is left over after the seed",
              source.file_name, static_cast<int>(SHOWN_ANSWER_CHARS), extra.text, shortened ? "..." : "");
}

} // namespace

double ask_law_entry(const Prompt& law, int item)
{
    ItemName name = law_item_name(law, item);
    char prompt[sizeof name.text + 1];
    std::snprintf(prompt, sizeof prompt, "%s=", name.text);
    prompt_for(prompt);
    Item read = read_item();
    double value = read_real<double>({law, item}, read, std::strtod);
    record_law_entry(law, read.text, value);
    echo("\t");
    return value;
}

double ask_real(const Prompt& prompt)
{
    prompt_for(prompt.text);
    Item item = read_item();
    double value = read_real<double>({prompt, -1}, item, std::strtod);
    record_real(prompt, item.text, value);
    echo("\n");
    return value;
}

float ask_single(const Prompt& prompt)
{
    prompt_for(prompt.text);
    Item item = read_item();
    // Read in single precision directly, as "%f" does, not narrowed from a double.
    float value = read_real<float>({prompt, -1}, item, std::strtof);
    record_single(prompt, item.text, value);
    echo("\n");
    return value;
}

std::int32_t ask_integer(const Prompt& prompt)
{
    prompt_for(prompt.text);
    Item item = read_item();
    std::int32_t value = read_integer({prompt, -1}, item);
    record_integer(prompt, item.text, value);
    echo("\n");
    return value;
}

std::int32_t ask_seed()
{
    prompt_for(SEED_PROMPT.text);
    Item item = read_item();
    std::int32_t seed = read_integer({SEED_PROMPT, -1}, item);
    record_integer(SEED_PROMPT, item.text, seed);
    echo("\n\n");
    refuse_left_over_items();
    // What follows the dialogue (the console items) is shown however the answers came.
    source.quiet = false;
    return seed;
}

void answers_from_file(std::FILE* file, const char* name)
{
    source.stream = file;
    source.file_name = name;
    source.quiet = true;
}

void answers_by_name(std::span<const char* const> items)
{
    source.named = items;
    source.by_name = true;
    source.quiet = true;
}

void say(const char* format, ...)
{
    // Answers from a file or by name leave the console to what follows the dialogue.
    if (source.quiet)
        return;
    std::va_list args;
    va_start(args, format);
    std::va_list attempt;
    va_copy(attempt, args);
    char line[512];
    int length = format_text(line, sizeof line, format, attempt);
    va_end(attempt);
    int written = length;
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof line) {
        if (std::fwrite(line, 1, static_cast<std::size_t>(length), stdout) != static_cast<std::size_t>(length))
            written = -1;
    } else {
        written = std::vprintf(format, args);
    }
    va_end(args);
    if (written < 0)
        file_failed("write", "standard output", errno);
}

void say_sample(std::int32_t sample, std::int32_t size)
{
    char item[SAMPLE_ITEM_SIZE];
    std::size_t length = write_sample_item(item, sample, size);
    if (std::fwrite(item, 1, length, stdout) != length)
        file_failed("write", "standard output", errno);
}
