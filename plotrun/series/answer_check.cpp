#include "answer_check.h"

#include "words.h"

namespace plot {

namespace {

// An answer's value as the program reads it: an integer in its digits, a real as the
// shortest text that reads back as the same number.
std::string answer_text(const AnswerDescription& answer, double value)
{
    if (answer.kind == AnswerKind::integer)
        return std::to_string(static_cast<long long>(value));
    return exact_text(value);
}

// "--KEY VALUE" for every answer, a law's items joined by commas; `single(key)` gives a
// single answer's value and `item(key, i)` item i of a law, in the order of its items.
template <typename Single, typename Item>
std::vector<std::string> check_arguments(const ProgramDescription& program, Single single, Item item)
{
    std::vector<std::string> arguments;
    for (const AnswerDescription& answer : program.answers) {
        arguments.push_back("--" + answer.key);
        if (answer.kind != AnswerKind::law) {
            arguments.push_back(answer_text(answer, single(answer.key)));
            continue;
        }
        std::string items;
        for (std::size_t i = 0; i < answer.items.size(); ++i) {
            if (i > 0)
                items += ',';
            items += exact_text(item(answer.key, i));
        }
        arguments.push_back(items);
    }
    return arguments;
}

// The refusal line "PROGRAM: WHERE: TEXT" taken apart; `where` is "" for a line of
// another form, whose whole is then the text.
struct Refusal {
    std::string where;
    std::string text;
};

Refusal parse_refusal(const ProgramDescription& program, const std::string& line)
{
    std::string prefix = program.name + ": ";
    if (line.rfind(prefix, 0) != 0)
        return {"", line};
    std::string rest = line.substr(prefix.size());
    std::size_t colon = rest.find(": ");
    if (colon == std::string::npos)
        return {"", rest};
    return {rest.substr(0, colon), rest.substr(colon + 2)};
}

// Whether every answer the refusal names is an integer ("N0", "T,N0", "law[1]" by key).
bool names_only_integers(const ProgramDescription& program, const std::string& where)
{
    if (where.empty() || where == "-")
        return false;
    for (std::size_t from = 0; from <= where.size();) {
        std::size_t comma = where.find(',', from);
        if (comma == std::string::npos)
            comma = where.size();
        std::string key = where.substr(from, comma - from);
        key = key.substr(0, key.find('['));
        const AnswerDescription* answer = program.answer(key);
        if (answer == nullptr || answer->kind != AnswerKind::integer)
            return false;
        from = comma + 1;
    }
    return true;
}

Problem refused(const std::string& file, const ProgramDescription& program, const Refusal& refusal)
{
    std::string what = refusal.where.empty() || refusal.where == "-" ? "the answers"
                       : refusal.where.find(',') != std::string::npos ? "the answers " + refusal.where
                                                                       : "the answer " + refusal.where;
    return {2, file + ": " + what + ", refused by " + program.name + ": " + refusal.text};
}

} // namespace

Problem check_run_answers(const Run& run, const std::string& file, const CheckAnswers& check)
{
    if (!check)
        return {};
    const ProgramDescription& program = *run.program;
    auto single = [&run](const std::string& key) { return run.value(key); };
    auto item = [&run, &program](const std::string& key, std::size_t i) {
        // A law's item is named by its entry: "p(2)" is entry 2.
        const std::string& name = program.answer(key)->items[i];
        int entry = name.size() > 2 ? name[2] - '0' : -1;
        return entry >= 0 && entry <= 4 ? run.law(key).p[entry] : 0.0;
    };
    AnswerCheck answer = check(program.name, check_arguments(program, single, item));
    if (!answer.checked || answer.refusal.empty())
        return {};
    Refusal refusal = parse_refusal(program, answer.refusal);
    if (!run.exact() && !names_only_integers(program, refusal.where))
        return {};
    return refused(file, program, refusal);
}

Problem check_sweep_answers(const SweepTable& table, const CheckAnswers& check)
{
    if (!check)
        return {};
    const ProgramDescription& program = *table.program;
    for (const SweepRow& row : table.rows) {
        if (row.status != 0)
            continue;
        auto column = [&table, &row](const std::string& key, int item) {
            for (std::size_t c = 0; c < table.answers.size(); ++c)
                if (table.answers[c].key == key && table.answers[c].item == item)
                    return row.answers[c];
            return 0.0;
        };
        auto single = [&column](const std::string& key) { return column(key, -1); };
        auto item = [&column](const std::string& key, std::size_t i) { return column(key, static_cast<int>(i)); };
        AnswerCheck answer = check(program.name, check_arguments(program, single, item));
        if (answer.checked && !answer.refusal.empty())
            return refused("runs.tsv, line " + std::to_string(row.line), program, parse_refusal(program, answer.refusal));
    }
    return {};
}

} // namespace plot
