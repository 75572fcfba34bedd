#include "program_table.h"

#include <cstdio>
#include <cstring>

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
    if (is_law(prompt)) {
        std::snprintf(name.text, sizeof name.text, "%s", text);
        return name;
    }
    while (*text == ' ')
        ++text;
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '='))
        --length;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '(')
            continue;
        std::size_t j = i + 1;
        while (j < length && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < length && text[j] == ')' && j > i + 1)
            continue;
        length = i;
        while (length > 0 && text[length - 1] == ' ')
            --length;
        break;
    }
    if (length >= sizeof name.text)
        length = sizeof name.text - 1;
    std::memcpy(name.text, text, length);
    name.text[length] = '\0';
    return name;
}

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

KindText kind_text(const Prompt& prompt)
{
    KindText kind{};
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

constexpr const char* PATH_COLUMNS[] = {"final_time", "final_size"};
constexpr const char* FINAL_SIZE_COLUMNS[] = {"final_size"};
constexpr const char* DIEOUT_COLUMNS[] = {"extinct", "extinct_share", "extinct_mean_time"};
constexpr const char* FATE_COLUMNS[] = {"extinct",  "extinct_share",  "extinct_mean_time",
                                        "epidemic", "epidemic_share", "epidemic_mean_time"};
constexpr const char* LIMIT_COLUMNS[] = {"survivors", "survivor_share", "survivor_mean_size"};
constexpr const char* GRID_COLUMNS[] = {"average_at_T"};
constexpr const char* TWOLAW_COLUMNS[] = {"average_at_T", "conditional_average_at_T"};

} // namespace

std::span<const char* const> headline_columns(Headline headline)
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
