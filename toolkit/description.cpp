#include "description.h"

#include <cctype>

#include "json.h"

namespace {

Problem refused(const std::string& source, const std::string& what)
{
    return {2, source + ": not a description of a program of the suite: " + what};
}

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

} // namespace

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
    const std::string& entry = answer.items[static_cast<std::size_t>(item)];
    return answer.key + entry.substr(entry.find('(') + 1, 1);
}

std::string former_runs_column(const AnswerDescription& answer, int item)
{
    std::string column;
    if (item >= 0) {
        for (char c : answer.items[static_cast<std::size_t>(item)])
            if (std::isalnum(static_cast<unsigned char>(c)))
                column += c;
        return column;
    }
    for (char c : answer.name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            column += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!column.empty() && column.back() != '_')
            column += '_';
    }
    while (!column.empty() && column.back() == '_')
        column.pop_back();
    return column;
}

namespace {

Problem description_of(const Json& value, const std::string& source, ProgramDescription& program)
{
    program = ProgramDescription{};
    if (!value["name"].is(Json::Kind::string) || !value["answers"].is(Json::Kind::array) ||
        !value["files"].is(Json::Kind::array))
        return refused(source, "it lacks its name, answers or files");
    program.name = value["name"].text;
    program.version = value["version"].text;
    program.family = value["family"].text;
    for (const Json& item : value["answers"].items) {
        AnswerDescription answer;
        answer.key = item["key"].text;
        answer.name = item["name"].text;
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
        file.staircase = item["staircase"].is(Json::Kind::boolean) && item["staircase"].boolean;
        program.files.push_back(file);
    }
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
    catalogue = Catalogue{};
    Json value;
    std::string error;
    if (!parse_json(json, value, error))
        return {2, source + ": not the catalogue of the suite's programs: " + error};
    if (!value.is(Json::Kind::array))
        return {2, source + ": not the catalogue of the suite's programs: not a list of descriptions"};
    for (const Json& item : value.items) {
        ProgramDescription program;
        std::string name = item["name"].is(Json::Kind::string) ? item["name"].text : "";
        Problem problem = description_of(item, source + (name.empty() ? "" : " (" + name + ")"), program);
        if (problem.status != 0) {
            catalogue = Catalogue{};
            return problem;
        }
        catalogue.programs.push_back(program);
    }
    return {};
}
