#include "run_report.h"

#include "words.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plot {

namespace {

// Dropping "\r" as well lets a title or label from a file with Windows line ends still match.
std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A decimal number at `from`, as strtod reads it but without the word "nan" and
// hexadecimal forms, which no program writes; "inf" and "-inf" stand where a program
// took an infinite answer. Returns where it ends, or nullptr when there is none.
const char* read_number(const char* from, double& value)
{
    const char* p = from;
    if (*p == '+' || *p == '-')
        ++p;
    if (std::strncmp(p, "inf", 3) == 0 && !std::isalnum(static_cast<unsigned char>(p[3]))) {
        value = *from == '-' ? -INFINITY : INFINITY;
        return p + 3;
    }
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
        return nullptr;
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X'))
        return nullptr;
    char* end = nullptr;
    value = std::strtod(from, &end);
    if (end == from || !std::isfinite(value))
        return nullptr;
    return end;
}

// Whether a value read back is one the program could have taken for an answer of its
// kind: an integer a whole number within 32 bits, a single-precision real finite in
// single precision, no real not a number, and a law's entries finite, as the
// programs refuse others. The pictures' theory takes any such value and bounds its own
// work; any other one is refused naming `file` and the value.
Problem check_answers(const Run& run, const std::string& file)
{
    for (const AnswerDescription& answer : run.program->answers) {
        std::string where = file + ": the answer " + answer.key;
        if (answer.kind == AnswerKind::law) {
            const theory::BranchingLaw law = run.law(answer.key);
            for (int k = 0; k <= 4; ++k)
                if (!std::isfinite(law.p[k]))
                    return {2, where + " has the probability " + exact_text(law.p[k]) + " for " +
                                   std::string(1, answer.letter) + "(" + std::to_string(k) +
                                   "), which " + run.program->name + " would have refused"};
            continue;
        }
        double value = run.value(answer.key);
        std::string shown = exact_text(value);
        if (std::isnan(value))
            return {2, where + " is nan, which " + run.program->name + " would have refused"};
        if (answer.kind == AnswerKind::integer &&
            !(value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0))
            return {2, where + " is " + shown + ", not an integer from -2147483648 to 2147483647"};
        // The single-precision answers (an exponent, a time) are refused unless finite.
        if (answer.kind == AnswerKind::single && !(std::fabs(value) <= FLT_MAX))
            return {2, where + " is " + shown + ", not a finite number in single precision, which " +
                           run.program->name + " would have refused"};
    }
    return {};
}

// The "label = number" pairs of one report line.
void read_pairs(const std::string& line, int number, std::vector<ReportValue>& values)
{
    std::size_t from = 0;
    while (true) {
        std::size_t equals = line.find('=', from);
        if (equals == std::string::npos)
            return;
        std::string label = trimmed(line.substr(from, equals - from));
        const char* start = line.c_str() + equals + 1;
        while (*start == ' ' || *start == '\t')
            ++start;
        double value = 0.0;
        const char* end = read_number(start, value);
        if (end == nullptr)
            return;
        // A number without a label is dropped, but reading goes on behind it.
        if (!label.empty())
            values.push_back({label, value, number});
        from = static_cast<std::size_t>(end - line.c_str());
    }
}

// The match is exact, and the first value wins when a label occurs twice.
const ReportValue* find_label(const std::vector<ReportValue>& values, const std::string& label)
{
    for (const ReportValue& value : values)
        if (value.label == label)
            return &value;
    return nullptr;
}

// The report's labels of one answer: one for a single answer, one per item for a law.
std::vector<std::string> labels_of(const AnswerDescription& answer)
{
    if (answer.kind == AnswerKind::law)
        return answer.items;
    return {answer.label};
}

// The answers by key from the report's labelled values: a law from its letter's p(0) to
// p(3) (a Markov report shows p(1) as 0), p(4) what remains after them in turn, as the
// sampler leaves it.
void settle(Run& run)
{
    run.values.clear();
    run.laws.clear();
    for (const AnswerDescription& answer : run.program->answers) {
        if (answer.kind != AnswerKind::law) {
            run.values[answer.key] = find_label(run.report, labels_of(answer)[0])->value;
            continue;
        }
        theory::BranchingLaw law{};
        double rest = 1.0;
        for (int k = 0; k <= 3; ++k) {
            const ReportValue* found =
                find_label(run.report, std::string(1, answer.letter) + "(" + std::to_string(k) + ")");
            law.p[k] = found ? found->value : 0.0;
            // With rounded values 0.333, 0, 0.333 and 0.333, about 0.001 remains for p(4).
            rest = rest - law.p[k];
        }
        law.p[4] = rest;
        run.laws[answer.key] = law;
    }
}

} // namespace

// A law's key gives 0 here too, since laws are kept in their own map.
double Run::value(const std::string& key) const
{
    auto found = values.find(key);
    return found == values.end() ? 0.0 : found->second;
}

bool Run::has(const std::string& key) const
{
    return values.count(key) > 0 || laws.count(key) > 0;
}

theory::BranchingLaw Run::law(const std::string& key) const
{
    auto found = laws.find(key);
    return found == laws.end() ? theory::BranchingLaw{} : found->second;
}

double Run::report_value(const std::string& label, double missing) const
{
    const ReportValue* found = find_label(report, label);
    return found ? found->value : missing;
}

namespace {

// A report's title, between "<<" and ">>" on its first line; "" for a line without one.
std::string title_in(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    std::size_t open = line.find("<<");
    std::size_t close = line.rfind(">>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return "";
    return trimmed(line.substr(open + 2, close - open - 2));
}

} // namespace

std::string report_program(const std::string& text, const Catalogue& catalogue)
{
    std::string title = title_in(text);
    for (const ProgramDescription& program : catalogue.programs)
        if (!title.empty() && title == title_in(program.title))
            return program.name;
    return "";
}

Problem read_report(const std::string& text, const ProgramDescription& program, Run& run)
{
    run = Run{};
    run.program = &program;
    if (text.empty())
        return {2, "datax.dat, line 1: the report is empty"};
    if (title_in(text).empty() || title_in(text) != title_in(program.title))
        return {2, "datax.dat, line 1: not the title of a report of " + program.name};
    int lines = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        ++lines;
        if (lines > 1)
            read_pairs(text.substr(from, end - from), lines, run.report);
        from = end + 1;
    }
    for (const AnswerDescription& answer : program.answers)
        for (const std::string& label : labels_of(answer))
            if (find_label(run.report, label) == nullptr)
                return {2, "datax.dat, line " + std::to_string(lines) + ": the " + program.name +
                               " report ends without a number for \"" + label + "\""};
    settle(run);
    return check_answers(run, "datax.dat");
}

Problem take_answers(const std::string& text, Run& run)
{
    // The items as the programs read them: blank-separated, a "#" starting a comment to
    // the end of its line (and ending an item it follows), no NUL anywhere.
    if (text.find('\0') != std::string::npos)
        return {2, "answers.txt holds a NUL byte, which no answer does"};
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    std::vector<double> answers;
    const char* p = text.c_str();
    int item = 0;
    while (true) {
        while (blank(*p) || *p == '#') {
            if (*p == '#')
                while (*p != '\0' && *p != '\n')
                    ++p;
            else
                ++p;
        }
        if (*p == '\0')
            break;
        ++item;
        double value = 0.0;
        const char* end = read_number(p, value);
        if (end == nullptr || !(*end == '\0' || *end == '#' || blank(*end)))
            return {2, "answers.txt, item " + std::to_string(item) + ": not a number"};
        answers.push_back(value);
        p = end;
    }
    std::vector<std::string> labels;
    for (const AnswerDescription& answer : run.program->answers)
        for (const std::string& label : labels_of(answer))
            labels.push_back(label);
    if (answers.size() != labels.size())
        return {2, "answers.txt holds " + std::to_string(answers.size()) + " answers; " + run.program->name +
                       " asks for " + std::to_string(labels.size())};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // The reports round reals to at most two or three decimals; a larger difference
        // means the answers belong to another run.
        double shown = find_label(run.report, labels[i])->value;
        if (!(answers[i] == shown || std::fabs(answers[i] - shown) <= 0.0051 + 1e-9 * std::fabs(shown)))
            return {2, "answers.txt, item " + std::to_string(i + 1) + ": does not agree with \"" + labels[i] +
                           "\" in datax.dat"};
    }
    for (std::size_t i = 0; i < answers.size(); ++i)
        for (ReportValue& value : run.report)
            if (value.label == labels[i])
                value.value = answers[i];
    settle(run);
    run.source = AnswerSource::answers_file;
    return check_answers(run, "answers.txt");
}

Problem take_record(const RunRecord& record, Run& run)
{
    if (record.program != run.program->name)
        return {2, "run.json: the record of " + record.program + ", but the report is of " + run.program->name};
    for (const AnswerDescription& answer : run.program->answers) {
        const RecordAnswer* recorded = record.answer(answer.key);
        if (recorded == nullptr || (answer.kind == AnswerKind::law) != !recorded->law.empty())
            return {2, "run.json: no answer " + answer.key + " of " + run.program->name};
        if (answer.kind == AnswerKind::law) {
            theory::BranchingLaw law{};
            for (int k = 0; k < 5; ++k)
                law.p[k] = recorded->law[static_cast<std::size_t>(k)];
            run.laws[answer.key] = law;
        } else {
            run.values[answer.key] = recorded->value;
        }
    }
    run.source = AnswerSource::record;
    return check_answers(run, "run.json");
}

} // namespace plot
