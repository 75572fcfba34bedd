/*
 * Turns JSON descriptions of programs into typed structures and refuses those that lack what the
 * tools rely on. The text is parsed first, then description_of checks and copies one description
 * field by field, for a single program or for each entry of a catalogue. Words for kinds and
 * shapes are matched against fixed tables, and a problem of status 0 means success. The checks
 * made on a law's items are what lets runs_column later cut a digit out of them without testing
 * again.
 */
#include "description.h"

#include <cctype>

#include "json.h"

namespace suite {

namespace {

Problem refused(const std::string& source, const std::string& what)
{
    return {2, source + ": not a description of a program of the suite: " + what};
}

// Appends to `out` without clearing it, so callers pass an empty vector. An empty array succeeds
// and adds nothing, which is why a caller that needs entries tests for that itself; on failure the
// strings before the bad item stay in `out`.
bool strings_of(const Json& array, std::vector<std::string>& out)
{
    if (!array.is(Json::Kind::array))
        return false;
    for (const Json& item : array.items) {
        if (!item.is(Json::Kind::string))
            return false;
        out.push_back(item.text);
    }
    return true;
}

// The words of the description for the kinds of a file and of a sweep's headlines.
struct ShapeName {
    const char* name;
    FileShape shape;
};
// A word without a row here makes the whole description refused, so a new FileShape needs its row
// before a program can use it.
constexpr ShapeName SHAPES[] = {
    {"report", FileShape::report},
    {"record", FileShape::record},
    {"staircase_path", FileShape::staircase_path},
    {"scaled_path", FileShape::scaled_path},
    {"event_path", FileShape::event_path},
    {"grid_average", FileShape::grid_average},
    {"alive_average", FileShape::alive_average},
    {"ending_times", FileShape::ending_times},
    {"sizes", FileShape::sizes},
    {"lifetimes", FileShape::lifetimes},
};

struct HeadlineName {
    const char* name;
    HeadlineKind kind;
};
// As with the shapes, a headline kind needs a row here to be accepted.
constexpr HeadlineName HEADLINES[] = {
    {"path", HeadlineKind::path},   {"final_size", HeadlineKind::final_size}, {"dieout", HeadlineKind::dieout},
    {"fate", HeadlineKind::fate},   {"limit", HeadlineKind::limit},           {"grid", HeadlineKind::grid},
    {"twolaw", HeadlineKind::twolaw},
};

// The integer/real kinds of a file's columns, one per column.
bool column_kinds_of(const Json& array, std::size_t columns, std::vector<bool>& integer)
{
    std::vector<std::string> kinds;
    // The count has to match because the flags are paired with the columns by position: "integer",
    // "real" for two columns gives true, false.
    if (!strings_of(array, kinds) || kinds.size() != columns)
        return false;
    for (const std::string& kind : kinds) {
        if (kind != "integer" && kind != "real")
            return false;
        integer.push_back(kind == "integer");
    }
    return true;
}

} // namespace

// Returns the first match, or null when there is none. The pointer leads into `files`, so it is
// valid only while that vector is unchanged; the other lookups here work the same way.
const FileDescription* ProgramDescription::file(const std::string& name) const
{
    for (const FileDescription& file : files)
        if (file.name == name)
            return &file;
    return nullptr;
}

const AnswerDescription* ProgramDescription::answer(const std::string& key) const
{
    for (const AnswerDescription& answer : answers)
        if (answer.key == key)
            return &answer;
    return nullptr;
}

std::string runs_column(const AnswerDescription& answer, int item)
{
    if (item < 0)
        return answer.key;
    // `item` must be below the number of items. In "p(2)" the character after the bracket is "2",
    // so an answer with key "law" gives "law2"; description_of has made sure that the entry has
    // this form.
    const std::string& entry = answer.items[static_cast<std::size_t>(item)];
    return answer.key + entry.substr(entry.find('(') + 1, 1);
}

std::string former_runs_column(const AnswerDescription& answer, int item)
{
    std::string column;
    if (item >= 0) {
        // Keeps the letters and digits in their own case, so "p(2)" becomes "p2".
        for (char c : answer.items[static_cast<std::size_t>(item)])
            if (std::isalnum(static_cast<unsigned char>(c)))
                column += c;
        return column;
    }
    // A run of other characters becomes a single "_", and none is written at the start:
    // "Random-number seed" gives "random_number_seed". The cast to unsigned char is needed because
    // the character functions are undefined for negative values other than EOF.
    for (char c : answer.name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            column += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!column.empty() && column.back() != '_')
            column += '_';
    }
    // A name ending in punctuation, such as "Rate (R)", would otherwise leave "rate_r_".
    while (!column.empty() && column.back() == '_')
        column.pop_back();
    return column;
}

namespace {

// A refusal can come after fields have been filled in, so on a nonzero status the contents of
// `program` are not to be used.
Problem description_of(const Json& value, const std::string& source, ProgramDescription& program)
{
    program = ProgramDescription{};
    if (!value["name"].is(Json::Kind::string) || !value["answers"].is(Json::Kind::array) ||
        !value["files"].is(Json::Kind::array))
        return refused(source, "it lacks its name, answers or files");
    program.name = value["name"].text;
    // Version, summary and the family fields are copied without a check; of this group only the
    // title is required.
    program.version = value["version"].text;
    program.summary = value["summary"].text;
    program.family = value["family"].text;
    program.family_heading = value["family_heading"].text;
    program.title = value["title"].text;
    if (program.title.empty())
        return refused(source, "it lacks its report's title");
    bool known = false;
    for (const HeadlineName& headline : HEADLINES)
        if (value["headline"].text == headline.name) {
            program.headline = headline.kind;
            known = true;
        }
    if (!known || !strings_of(value["headlines"], program.headlines) || program.headlines.empty())
        return refused(source, "it lacks the kind of its sweeps' headlines or their columns");
    const Json& columns = value["headline_columns"];
    // The headline columns are described twice, as plain names and with their words and kinds.
    // Equal counts and, below, equal names at each position keep the two lists parallel, so that
    // index k means the same column in both.
    if (!columns.is(Json::Kind::array) || columns.items.size() != program.headlines.size())
        return refused(source, "it lacks the words and kinds of its sweeps' headline columns");
    for (std::size_t k = 0; k < columns.items.size(); ++k) {
        const Json& item = columns.items[k];
        const std::string& kind = item["kind"].text;
        HeadlineColumn column{item["name"].text, item["holds"].text, kind == "integer"};
        if (column.name != program.headlines[k] || column.holds.empty() || (kind != "integer" && kind != "real"))
            return refused(source, "its headline column " + program.headlines[k] +
                                       " lacks its words or its kind, integer or real");
        program.headline_columns.push_back(column);
    }
    for (const Json& item : value["answers"].items) {
        AnswerDescription answer;
        answer.key = item["key"].text;
        answer.name = item["name"].text;
        // Without a report label of its own, an answer is labelled by its name.
        answer.label = item["report_label"].is(Json::Kind::string) ? item["report_label"].text : answer.name;
        answer.kind_text = item["kind_text"].text;
        const std::string& kind = item["kind"].text;
        if (answer.key.empty())
            return refused(source, "an answer without its key");
        if (kind == "real")
            answer.kind = AnswerKind::real;
        else if (kind == "single")
            answer.kind = AnswerKind::single;
        else if (kind == "integer")
            answer.kind = AnswerKind::integer;
        else if (kind == "law")
            answer.kind = AnswerKind::law;
        else
            return refused(source, "the answer " + answer.key + " is of no kind the suite knows");
        if (answer.kind == AnswerKind::law) {
            // A law may leave an entry out, so the items' digits need not be their positions: with
            // "p(0)", "p(2)", "p(3)", item 1 is p(2).
            if (item["letter"].text.size() != 1 || !strings_of(item["items"], answer.items) ||
                (answer.items.size() != 3 && answer.items.size() != 4))
                return refused(source, "the law " + answer.key + " without its letter and its three or four items");
            answer.letter = item["letter"].text[0];
            // Each item names its entry, "p(2)": the letter and one digit.
            for (const std::string& entry : answer.items)
                if (entry.size() != 4 || entry[0] != answer.letter || entry[1] != '(' ||
                    !std::isdigit(static_cast<unsigned char>(entry[2])) || entry[3] != ')')
                    return refused(source, "the law " + answer.key + " has an item " + entry +
                                               " that is not its letter and an entry, p(2)");
        }
        program.answers.push_back(answer);
    }
    for (const Json& item : value["files"].items) {
        FileDescription file;
        file.name = item["name"].text;
        file.holds = item["holds"].text;
        if (file.name.empty() || !strings_of(item["columns"], file.columns))
            return refused(source, "a file without its name or columns");
        // An absent flag, or one that is not a boolean, counts as false, whereas a missing shape
        // is refused below.
        file.staircase = item["staircase"].is(Json::Kind::boolean) && item["staircase"].boolean;
        bool shaped = false;
        for (const ShapeName& shape : SHAPES)
            if (item["shape"].text == shape.name) {
                file.shape = shape.shape;
                shaped = true;
            }
        if (!shaped || !column_kinds_of(item["column_kinds"], file.columns.size(), file.integer))
            return refused(source, "the file " + file.name + " without its shape or its columns' kinds");
        program.files.push_back(file);
    }
    // The seed is required in last place, so code that walks the answers can count on finding it
    // there. The test for an empty list has to come first, since back() on an empty vector is
    // undefined.
    if (program.answers.empty() || program.answers.back().key != "seed")
        return refused(source, "its answers do not end with the seed");
    return {};
}

} // namespace

Problem read_description(const std::string& json, const std::string& source, ProgramDescription& program)
{
    Json value;
    std::string error;
    if (!parse_json(json, value, error)) {
        // Clears what the caller passed in, so that text that does not parse leaves no earlier
        // description behind.
        program = ProgramDescription{};
        return refused(source, error);
    }
    return description_of(value, source, program);
}

const ProgramDescription* Catalogue::find(const std::string& name) const
{
    for (const ProgramDescription& program : programs)
        if (program.name == name)
            return &program;
    return nullptr;
}

Problem read_catalogue(const std::string& json, const std::string& source, Catalogue& catalogue)
{
    // Emptied before parsing, so a failure at any stage leaves no programs from an earlier read.
    catalogue = Catalogue{};
    Json value;
    std::string error;
    if (!parse_json(json, value, error))
        return {2, source + ": not the catalogue of the suite's programs: " + error};
    if (!value.is(Json::Kind::array))
        return {2, source + ": not the catalogue of the suite's programs: not a list of descriptions"};
    for (const Json& item : value.items) {
        ProgramDescription program;
        // The name is read ahead of the checks so that a refusal can say which entry it concerns,
        // as in "catalogue.json (name)"; an entry without a name is reported under the source
        // alone.
        std::string name = item["name"].is(Json::Kind::string) ? item["name"].text : "";
        Problem problem = description_of(item, source + (name.empty() ? "" : " (" + name + ")"), program);
        if (problem.status != 0) {
            // Drops the entries already accepted, so the caller gets the full list or none. An
            // empty JSON array is accepted and leaves the catalogue empty.
            catalogue = Catalogue{};
            return problem;
        }
        catalogue.programs.push_back(program);
    }
    return {};
}

} // namespace suite
