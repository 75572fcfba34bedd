/*
 * Turns the text of a sweep's runs.tsv into checked rows and decides which answers a picture is
 * drawn against. The calls build on each other: start_sweep lays out the expected columns from a
 * program description, read_runs_table fills the rows against that layout, and choose_layout then
 * counts how many distinct values each answer column takes. Rows store their values in the order
 * of the table's answers and headlines, whatever order the header has, so an index into one serves
 * for the other. Reading stops at the first problem, which is returned as a message.
 */
#include "sweep_table.h"

#include "models.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace plot {

namespace {

Problem at_line(int line, const std::string& what)
{
    return {2, "runs.tsv, line " + std::to_string(line) + ": " + what};
}

// A law's items carry the key of their law, so they come back as that law's kind and meet neither
// the integer nor the single-precision check in read_runs_table. A key the program lacks counts as
// real.
AnswerKind kind_of(const ProgramDescription& program, const std::string& key)
{
    for (const AnswerDescription& answer : program.answers)
        if (answer.key == key)
            return answer.kind;
    return AnswerKind::real;
}

// A whole field that is a finite decimal number, as runsweep writes them.
bool number_field(const std::string& field, double& value)
{
    const char* p = field.c_str();
    if (*p == '+' || *p == '-')
        ++p;
    // The first character after a sign must start a decimal number, because strtod by itself would
    // also skip leading blanks and accept "inf" and "nan". An empty field fails here too.
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
        return false;
    // strtod would read "0x10" as hexadecimal 16.
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X'))
        return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    // The end pointer must reach the field's full length, so "1.5x" is refused, and so is a field
    // with a zero byte inside. A number too large for a double, such as 1e999, comes back infinite
    // and fails the second test.
    return end == field.c_str() + field.size() && std::isfinite(value);
}

// Empty fields are kept: "a\t\tb" gives three fields and a trailing tab gives an empty last one.
// The field count and the empty headline values of a run depend on this.
std::vector<std::string> split_tabs(const std::string& line)
{
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
        std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

// Where each column the pictures read stands in the header.
struct ColumnPlaces {
    // Places count from 0, while the messages count columns from 1, hence the "1 +" where they are
    // written.
    std::size_t run = 0;
    std::size_t status = 0;
    std::vector<std::size_t> answers;   // one per SweepTable::answers
    std::vector<std::size_t> headlines; // one per SweepTable::headlines
};

// The place of the column named `name` or `former` (when not empty); false when the
// header holds neither, or one of them twice.
bool place_of(const std::vector<std::string>& header, const std::string& name, const std::string& former,
              std::vector<bool>& taken, std::size_t& place)
{
    bool found = false;
    for (std::size_t k = 0; k < header.size(); ++k) {
        if (header[k] != name && (former.empty() || header[k] != former))
            continue;
        // A second match means the header repeats the name or holds both the present and the
        // former one. A place already in `taken` belongs to another column, so two answers can't
        // share one.
        if (found || taken[k])
            return false;
        found = true;
        taken[k] = true;
        place = k;
    }
    return found;
}

// Finds every column of the sweep in the header, each once; false when one is missing
// or the header holds a column the sweep has no use for.
bool place_columns(const std::vector<std::string>& header, const SweepTable& table, ColumnPlaces& place)
{
    std::vector<bool> taken(header.size(), false);
    place.answers.assign(table.answers.size(), 0);
    place.headlines.assign(table.headlines.size(), 0);
    // The 2 stands for run and status. With the count equal and each lookup claiming a different
    // place, no column can be left over, so unknown columns need no search of their own.
    if (header.size() != table.answers.size() + 2 + table.headlines.size() ||
        !place_of(header, "run", "", taken, place.run) || !place_of(header, "status", "", taken, place.status))
        return false;
    for (std::size_t k = 0; k < table.answers.size(); ++k)
        if (!place_of(header, table.answers[k].column, table.answers[k].former, taken, place.answers[k]))
            return false;
    for (std::size_t k = 0; k < table.headlines.size(); ++k)
        if (!place_of(header, table.headlines[k].column, "", taken, place.headlines[k]))
            return false;
    return true;
}

} // namespace

// Items of a law are passed over, so the key of a law gives 0 here even though has() is true for
// it; law() reads those.
double SweepTable::answer(const SweepRow& row, const std::string& key) const
{
    for (std::size_t k = 0; k < answers.size(); ++k)
        if (answers[k].key == key && answers[k].item < 0)
            return row.answers[k];
    return 0.0;
}

bool SweepTable::has(const std::string& key) const
{
    for (const SweepAnswer& answer : answers)
        if (answer.key == key)
            return true;
    return false;
}

theory::BranchingLaw SweepTable::law(const SweepRow& row, const std::string& key) const
{
    theory::BranchingLaw law{};
    // The digit in the label picks the slot: "p(2)" has '2' at index 2 and fills law.p[2]. This
    // relies on law items being labelled in that form.
    for (std::size_t k = 0; k < answers.size(); ++k)
        if (answers[k].key == key && answers[k].item >= 0)
            law.p[answers[k].label[2] - '0'] = row.answers[k];
    // Slots not asked for are still 0 from the initialisation, so they take nothing away: with
    // p(0) = 0.25 and p(2) = 0.5, p(4) becomes 0.25.
    double rest = 1.0;
    for (int k = 0; k <= 3; ++k)
        rest = rest - law.p[k];
    law.p[4] = rest;
    return law;
}

std::string sweep_program(const std::string& text)
{
    std::string name = text.substr(0, text.find('\n'));
    bool word = !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    // Comparing with the whole text demands exactly one line with its newline: "abc\n" gives
    // "abc", while "abc" without the newline, "abc\r\n" or a second line gives "".
    return word && text == name + "\n" ? name : "";
}

void start_sweep(const ProgramDescription& program, SweepTable& table)
{
    table = SweepTable{};
    // Only the address is kept, so the description must outlive the table.
    table.program = &program;
    for (const AnswerDescription& answer : program.answers) {
        if (answer.kind != AnswerKind::law) {
            table.answers.push_back({answer.key, -1, answer.key, runs_column(answer), former_runs_column(answer)});
            continue;
        }
        // A law is spread over one column per item, each with the law's key and its own index; -1
        // above marks a single answer.
        for (std::size_t i = 0; i < answer.items.size(); ++i) {
            int item = static_cast<int>(i);
            table.answers.push_back({answer.key, item, answer.items[i], runs_column(answer, item),
                                     former_runs_column(answer, item)});
        }
    }
    for (const HeadlineColumn& column : program.headline_columns)
        table.headlines.push_back({column.name, column.holds, theory_of_column(column.name)});
}

Problem read_runs_table(const std::string& text, SweepTable& table)
{
    // Rows of an earlier reading are dropped, but the columns from start_sweep stay. When a later
    // line is refused, the rows before it remain in the table, so the rows are complete only if no
    // problem is returned.
    table.rows.clear();
    std::size_t answers = table.answers.size();

    std::vector<std::string> header;
    ColumnPlaces place;
    if (text.empty())
        return at_line(1, "the file is empty; runsweep writes a header line and a line per run");
    int line = 0;
    for (std::size_t from = 0; from < text.size();) {
        ++line;
        std::size_t end = text.find('\n', from);
        // The last line needs its newline too. Without this, a value cut from 0.125 to 0.12 would
        // still read as a number.
        if (end == std::string::npos)
            return at_line(line, "the file ends inside this line: it is truncated");
        std::vector<std::string> fields = split_tabs(text.substr(from, end - from));
        from = end + 1;
        if (line == 1) {
            header = fields;
            if (!place_columns(header, table, place))
                return at_line(1, "not the header of a sweep of " + std::string(table.program->name) +
                                      " (run, its " + std::to_string(answers) + " answers, status and " +
                                      std::to_string(table.headlines.size()) + " headline columns)");
            continue;
        }
        if (fields.size() != header.size())
            return at_line(line, "holds " + std::to_string(fields.size()) + " fields where the header has " +
                                     std::to_string(header.size()));
        double number = 0.0;
        if (!number_field(fields[place.run], number) || number != static_cast<double>(line - 1))
            return at_line(line, "column " + std::to_string(1 + place.run) + " is not run " +
                                     std::to_string(line - 1) + ", the next in run order");
        SweepRow row;
        row.line = line;
        for (std::size_t k = 0; k < answers; ++k) {
            std::size_t at = place.answers[k];
            if (!number_field(fields[at], number))
                return at_line(line, "column " + std::to_string(1 + at) + " (" + header[at] + "): not a number");
            // As the program read it: an integer whole and within 32 bits, a
            // single-precision answer within single precision.
            AnswerKind kind = kind_of(*table.program, table.answers[k].key);
            if (kind == AnswerKind::integer &&
                !(number == std::floor(number) && number >= -2147483648.0 && number <= 2147483647.0))
                return at_line(line, "column " + std::to_string(1 + at) + " (" + header[at] +
                                         "): not an integer from -2147483648 to 2147483647");
            if (kind == AnswerKind::single && !(std::fabs(number) <= FLT_MAX))
                return at_line(line, "column " + std::to_string(1 + at) + " (" + header[at] +
                                         "): not a number in single precision");
            row.answers.push_back(number);
        }
        const std::string& status = fields[place.status];
        // The digits-only test refuses spellings that number_field accepts, such as "7.0", "+7" or
        // "1e2".
        if (!number_field(status, number) || number < 0 || number > 255 || number != std::floor(number) ||
            status.find_first_not_of("0123456789") != std::string::npos)
            return at_line(line, "column " + std::to_string(1 + place.status) + " (status): not an exit status");
        row.status = static_cast<int>(number);
        for (std::size_t k = 0; k < table.headlines.size(); ++k) {
            std::size_t at = place.headlines[k];
            const std::string& field = fields[at];
            bool present = !field.empty();
            if (present && !number_field(field, number))
                return at_line(line, "column " + std::to_string(1 + at) + " (" + table.headlines[k].column +
                                         "): neither a number nor empty");
            // A missing value still takes a slot, as 0.0 with `present` false, so that both
            // vectors stay in step with table.headlines. Check `present` before using a value.
            row.values.push_back(present ? number : 0.0);
            row.present.push_back(present);
        }
        table.rows.push_back(row);
    }
    if (table.rows.empty())
        return at_line(1, "a header with no run after it");
    return {};
}

Problem choose_layout(const SweepTable& table, SweepLayout& layout)
{
    layout = SweepLayout{};
    std::size_t answers = table.answers.size();
    // The seed is taken to be the last answer column, so the table must have at least one answer.
    std::size_t seed = answers - 1;
    std::vector<std::size_t> varying;
    std::vector<std::size_t> distinct(answers, 0);
    for (std::size_t k = 0; k < answers; ++k) {
        std::set<double> values;
        for (const SweepRow& row : table.rows)
            values.insert(row.answers[k]);
        // Values are compared as exact doubles, so 0.1 and 0.10 count as one value. Each item of a
        // law is a column of its own: a sweep changing p(0) and p(2) together has two varying
        // answers.
        distinct[k] = values.size();
        if (values.size() > 1 && k != seed)
            varying.push_back(k);
    }
    // Varying seeds are only noted, since they give several runs at one point and no axis of their
    // own.
    layout.seeds_vary = distinct[seed] > 1;
    std::string runs = std::to_string(table.rows.size()) + " run" + (table.rows.size() == 1 ? "" : "s");
    if (varying.empty())
        return {2, std::string("runs.tsv: ") + (layout.seeds_vary ? "only the seed varies" : "no answer varies") +
                       " over its " + runs +
                       ", so there is no curve to draw; plotrun draws a run's own folder (plotrun OUTDIR/0001)"};
    if (varying.size() > 2) {
        std::string labels;
        for (std::size_t k : varying)
            labels += std::string(labels.empty() ? "" : ", ") + table.answers[k].label;
        return {2, "runs.tsv: " + std::to_string(varying.size()) + " answers vary (" + labels +
                       "); plotrun draws against one, with a curve per value of a second"};
    }
    layout.x = static_cast<int>(varying[0]);
    if (varying.size() == 2) {
        // Along the axis the answer with more values; on a tie the one asked first.
        bool second_wider = distinct[varying[1]] > distinct[varying[0]];
        layout.x = static_cast<int>(second_wider ? varying[1] : varying[0]);
        layout.curves = static_cast<int>(second_wider ? varying[0] : varying[1]);
    }
    return {};
}

} // namespace plot
