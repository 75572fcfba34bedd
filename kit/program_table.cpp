/*
 * Turns the entries of a program's table into the words shown to people and tools: names of
 * prompts and law items, and fixed names for the enumerations. Texts that depend on a prompt are
 * returned by value in small fixed buffers, while the fixed names are literals that callers may
 * keep. The switches have no default case, so a compiler that warns about unhandled enumerators
 * can point out each place a new one must be added; the return after a switch serves values
 * outside the enumeration.
 */
#include "program_table.h"

#include <cstdio>
#include <cstring>

// The number shown is the entry's index in the law, not the item's position: where p(1) is not
// asked, item 1 of a law with letter p is "p(2)".
ItemName law_item_name(const Prompt& law, int item)
{
    ItemName name;
    std::snprintf(name.text, sizeof name.text, "%c(%d)", law.letter, law_entry_of_item(law, item));
    return name;
}

// " Samples(<10000) = " names "Samples"; an index such as the one of "p(2)=" is part of
// the name.
DisplayName display_name(const Prompt& prompt)
{
    DisplayName name;
    const char* text = prompt.text;
    // A law's prompt is taken whole, blanks and parentheses included, and cut only if it exceeds
    // the buffer.
    if (is_law(prompt)) {
        std::snprintf(name.text, sizeof name.text, "%s", text);
        return name;
    }
    while (*text == ' ')
        ++text;
    std::size_t length = std::strlen(text);
    // Trailing blanks and equals signs go in any mixture, so " Samples(<10000) = " is down to
    // "Samples(<10000)" before parentheses are looked at.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '='))
        --length;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '(')
            continue;
        // Looks past the digits after "(". In "p(2)" they end at ")", so the pair is an index and
        // the search goes on; in "Samples(<10000)" the "<" stops it at once. At least one digit is
        // required, so "()" does not count as an index.
        std::size_t j = i + 1;
        while (j < length && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < length && text[j] == ')' && j > i + 1)
            continue;
        // The first parenthesis that is not an index ends the name, and the blanks before it are
        // dropped too.
        length = i;
        while (length > 0 && text[length - 1] == ' ')
            --length;
        break;
    }
    // The text is cut to leave room for the closing zero, which memcpy does not add.
    if (length >= sizeof name.text)
        length = sizeof name.text - 1;
    std::memcpy(name.text, text, length);
    name.text[length] = '\0';
    return name;
}

// The short word for use by tools; family_heading gives the wording for readers. A new family
// needs an entry in both.
const char* family_name(Family family)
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

const char* family_heading(Family family)
{
    switch (family) {
    case Family::birthdeath:
        return "Birth and birth–death processes";
    case Family::markov:
        return "Markov branching processes";
    case Family::lifespan:
        return "Age-dependent branching processes";
    }
    return "";
}

// Both kinds of law share the word "law"; the list of items in the description tells whether p(1)
// is among the answers.
const char* kind_name(const Prompt& prompt)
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

// The wording for readers, where the two kinds of law do differ: it says how many numbers to enter
// and which entries are filled in without being asked.
KindText kind_text(const Prompt& prompt)
{
    KindText kind{};
    // Used only by the law cases; for numbers the letter plays no part in the text.
    char l = prompt.letter;
    switch (prompt.kind) {
    case AnswerKind::real:
        std::snprintf(kind.text, sizeof kind.text, "a real number");
        break;
    case AnswerKind::single:
        std::snprintf(kind.text, sizeof kind.text, "a real number (held in single precision)");
        break;
    case AnswerKind::integer:
        std::snprintf(kind.text, sizeof kind.text, "an integer");
        break;
    case AnswerKind::law_without_p1:
        std::snprintf(kind.text, sizeof kind.text, "three real numbers; %c(1) is 0 and %c(4) what remains", l, l);
        break;
    case AnswerKind::law_with_p1:
        std::snprintf(kind.text, sizeof kind.text, "four real numbers; %c(4) is what remains", l);
        break;
    }
    return kind;
}

const char* shape_name(FileShape shape)
{
    switch (shape) {
    case FileShape::report:
        return "report";
    case FileShape::record:
        return "record";
    case FileShape::staircase_path:
        return "staircase_path";
    case FileShape::scaled_path:
        return "scaled_path";
    case FileShape::event_path:
        return "event_path";
    case FileShape::grid_average:
        return "grid_average";
    case FileShape::alive_average:
        return "alive_average";
    case FileShape::ending_times:
        return "ending_times";
    case FileShape::sizes:
        return "sizes";
    case FileShape::lifetimes:
        return "lifetimes";
    }
    return "";
}

// An unset kind leaves the switch and shares the final return, so "unset" also stands for a value
// outside the enumeration.
const char* column_kind_name(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::integer:
        return "integer";
    case ColumnKind::real:
        return "real";
    case ColumnKind::unset:
        break;
    }
    return "unset";
}

const char* headline_name(Headline headline)
{
    switch (headline) {
    case Headline::path:
        return "path";
    case Headline::final_size:
        return "final_size";
    case Headline::dieout:
        return "dieout";
    case Headline::fate:
        return "fate";
    case Headline::limit:
        return "limit";
    case Headline::grid:
        return "grid";
    case Headline::twolaw:
        return "twolaw";
    }
    return "";
}

namespace {

// Each column is defined once, with its name, its meaning and its kind, and the lists below copy
// it, so a column that appears under several headlines reads the same in all of them.
constexpr HeadlineColumn FINAL_TIME{"final_time", "time of the last line of the path", ColumnKind::real};
constexpr HeadlineColumn FINAL_SIZE{"final_size", "size on the last line of the path", ColumnKind::real};
constexpr HeadlineColumn EXTINCT{"extinct", "samples that died out", ColumnKind::integer};
constexpr HeadlineColumn EXTINCT_SHARE{"extinct_share", "share of the samples that died out", ColumnKind::real};
constexpr HeadlineColumn EXTINCT_MEAN_TIME{"extinct_mean_time", "mean time of the samples that died out",
                                           ColumnKind::real};
constexpr HeadlineColumn EPIDEMIC{"epidemic", "samples that ended in an epidemic", ColumnKind::integer};
constexpr HeadlineColumn EPIDEMIC_SHARE{"epidemic_share", "share of the samples that ended in an epidemic",
                                        ColumnKind::real};
constexpr HeadlineColumn EPIDEMIC_MEAN_TIME{"epidemic_mean_time",
                                            "mean time of the samples that ended in an epidemic", ColumnKind::real};
constexpr HeadlineColumn SURVIVORS{"survivors", "samples alive at T", ColumnKind::integer};
constexpr HeadlineColumn SURVIVOR_SHARE{"survivor_share", "share of the samples alive at T", ColumnKind::real};
constexpr HeadlineColumn SURVIVOR_MEAN_SIZE{"survivor_mean_size", "mean size at T of the samples alive",
                                            ColumnKind::real};
constexpr HeadlineColumn AVERAGE_AT_T{"average_at_T", "average size at T", ColumnKind::real};
constexpr HeadlineColumn CONDITIONAL_AVERAGE_AT_T{"conditional_average_at_T",
                                                  "average size at T of the samples alive", ColumnKind::real};

// The order within each list is the order in which headline_columns presents the columns.
// FATE_COLUMNS opens with the three of DIEOUT_COLUMNS and adds the matching three for epidemics.
constexpr HeadlineColumn PATH_COLUMNS[] = {FINAL_TIME, FINAL_SIZE};
constexpr HeadlineColumn FINAL_SIZE_COLUMNS[] = {FINAL_SIZE};
constexpr HeadlineColumn DIEOUT_COLUMNS[] = {EXTINCT, EXTINCT_SHARE, EXTINCT_MEAN_TIME};
constexpr HeadlineColumn FATE_COLUMNS[] = {EXTINCT,  EXTINCT_SHARE,  EXTINCT_MEAN_TIME,
                                           EPIDEMIC, EPIDEMIC_SHARE, EPIDEMIC_MEAN_TIME};
constexpr HeadlineColumn LIMIT_COLUMNS[] = {SURVIVORS, SURVIVOR_SHARE, SURVIVOR_MEAN_SIZE};
constexpr HeadlineColumn GRID_COLUMNS[] = {AVERAGE_AT_T};
constexpr HeadlineColumn TWOLAW_COLUMNS[] = {AVERAGE_AT_T, CONDITIONAL_AVERAGE_AT_T};

} // namespace

// The span views one of the constant arrays above, which last as long as the program, so it can be
// kept without a copy. A value outside the enumeration gives an empty span.
std::span<const HeadlineColumn> headline_columns(Headline headline)
{
    switch (headline) {
    case Headline::path:
        return PATH_COLUMNS;
    case Headline::final_size:
        return FINAL_SIZE_COLUMNS;
    case Headline::dieout:
        return DIEOUT_COLUMNS;
    case Headline::fate:
        return FATE_COLUMNS;
    case Headline::limit:
        return LIMIT_COLUMNS;
    case Headline::grid:
        return GRID_COLUMNS;
    case Headline::twolaw:
        return TWOLAW_COLUMNS;
    }
    return {};
}
