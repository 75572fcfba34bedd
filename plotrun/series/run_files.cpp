/*
 * Turns the text of a run's result files into columns of doubles, refusing bad input at the first
 * fault with a status 2 problem that names the file and line. Reading goes in two passes: the text
 * is parsed line by line into a table, then the form of the whole file is judged on the numbers
 * collected. The cross-check between files works on tables already filled, finding them by file
 * name through the pointer each one keeps, so it must come after the reading. An empty problem,
 * status 0, means that every check passed.
 */
#include "run_files.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace plot {

namespace {

constexpr std::size_t GRID_LINES = 10001; // time 0 and the 10000 grid times

// Every other shape is read as one number per line, so a new shape with two columns has to be
// added here or its second number is refused as surplus.
bool two_columns(FileShape shape)
{
    return shape == FileShape::staircase_path || shape == FileShape::scaled_path ||
           shape == FileShape::event_path || shape == FileShape::grid_average || shape == FileShape::alive_average;
}

Problem at_line(const ResultFile& file, std::size_t line, const std::string& what)
{
    return {2, file.name + ", line " + std::to_string(line) + ": " + what};
}

// One finite number from `p`, in the forms the programs write ("12", "-0.5", "1.077",
// "3e-05"); returns where it ends, or nullptr.
const char* number_at(const char* p, bool integer, double& value)
{
    const char* start = p;
    if (*p == '-' || *p == '+')
        ++p;
    // Demanding a digit, or a point and a digit, keeps out what strtod would take by itself:
    // "inf", "nan" and leading white space.
    if (!std::isdigit(static_cast<unsigned char>(*p)) && !(*p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))))
        return nullptr;
    if (integer) {
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        value = std::strtod(start, nullptr);
        // The limits are those of a signed 32-bit integer, a range doubles hold exactly.
        return value >= -2147483648.0 && value <= 2147483647.0 ? p : nullptr;
    }
    // strtod also reads hexadecimal, so "0x1F" would otherwise pass as 31.
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X'))
        return nullptr;
    char* end = nullptr;
    value = std::strtod(start, &end);
    // An overflow such as "1e999" comes back from strtod as infinity and is refused here.
    return std::isfinite(value) ? end : nullptr;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool drawn(FileShape shape)
{
    return shape != FileShape::report && shape != FileShape::record;
}

// The table keeps a pointer to `file`, which must therefore outlive it. After a problem the table
// may hold the lines read before the fault.
Problem read_table(const std::string& text, const ResultFile& file, DataTable& table)
{
    table = DataTable{};
    table.file = &file;
    int columns = two_columns(file.shape) ? 2 : 1;
    std::size_t line = 0;
    for (std::size_t from = 0; from < text.size();) {
        ++line;
        std::size_t end = text.find('\n', from);
        // Only a line end closes a line, so a last line cut in mid-number, "12" left of "1234",
        // cannot pass as a complete value.
        if (end == std::string::npos)
            return at_line(file, line, "the file ends inside this line: it is truncated");
        std::string content = text.substr(from, end - from);
        from = end + 1;
        const char* p = content.c_str();
        for (int column = 0; column < columns; ++column) {
            while (blank(*p))
                ++p;
            double value = 0.0;
            // A column with no entry in `integer` is read as a real number.
            bool integer = static_cast<std::size_t>(column) < file.integer.size() && file.integer[column];
            const char* after = number_at(p, integer, value);
            // An empty line fails here too, since no number starts at its end.
            if (after == nullptr || !(blank(*after) || *after == '\0' || *after == '\r'))
                return at_line(file, line,
                               columns == 1 ? "not a number"
                                            : "not a line of two numbers, " + std::string(column == 0 ? "time" : "value") +
                                                  " first");
            // Ages and remaining lifetimes are single-precision numbers in every run.
            if (file.shape == FileShape::lifetimes && !(std::fabs(value) <= FLT_MAX))
                return at_line(file, line, "not a number in single precision, which every age and lifetime is");
            (column == 0 ? table.first : table.second).push_back(value);
            p = after;
        }
        // The carriage return is skipped so that files with CRLF line ends read the same.
        while (blank(*p) || *p == '\r')
            ++p;
        if (*p != '\0')
            return at_line(file, line, "more than " + std::string(columns == 1 ? "one number" : "two numbers"));
    }

    std::size_t lines = table.first.size();
    bool path = file.shape == FileShape::staircase_path || file.shape == FileShape::scaled_path ||
                file.shape == FileShape::event_path;
    bool grid = file.shape == FileShape::grid_average || file.shape == FileShape::alive_average;
    // This must come before the look at the first time, which needs at least one line.
    if ((path || grid) && lines == 0)
        return at_line(file, 1, "the file is empty, but it always starts with time 0 and the initial size");
    if ((path || grid) && table.first[0] != 0.0)
        return at_line(file, 1, "the first line is not at time 0");
    if (file.shape == FileShape::grid_average && lines != GRID_LINES)
        return at_line(file, lines, "the file ends after " + std::to_string(lines) + " lines of the " +
                                        std::to_string(GRID_LINES) + " of a grid average: it is truncated");
    // Unlike a grid average, this file may stop before the last grid time; only a surplus of lines
    // is an error.
    if (file.shape == FileShape::alive_average && lines > GRID_LINES)
        return at_line(file, GRID_LINES + 1, "more lines than the grid has times");
    bool staircase = file.shape == FileShape::staircase_path || file.shape == FileShape::scaled_path;
    // One starting line and two per jump make an odd count: two jumps give 5 lines, with times
    // such as 0, 1.5, 1.5, 2, 2. In the loop below, the even indices 2 and 4 are then the second
    // lines of the pairs.
    if (staircase && lines % 2 == 0)
        return at_line(file, lines, "a jump with one line of its two: the path is truncated");
    for (std::size_t i = 1; i < lines; ++i) {
        if ((path || grid) && table.first[i] < table.first[i - 1])
            return at_line(file, i + 1, "the time goes back");
        // A jump's two lines, the sizes before and after it, share its time.
        if (staircase && i % 2 == 0 && table.first[i] != table.first[i - 1])
            return at_line(file, i + 1, "the two lines of a jump at different times");
    }
    if (file.shape == FileShape::sizes)
        for (std::size_t i = 0; i < lines; ++i)
            if (table.first[i] < 0)
                return at_line(file, i + 1, "a negative size");
    return {};
}

// Files absent from `tables` are passed over: a check that compares two files runs only when both
// are there.
Problem check_counts(const Run& run, std::span<const DataTable> tables)
{
    auto table_of = [&](const char* name) -> const DataTable* {
        for (const DataTable& table : tables)
            if (table.file->name == name)
                return &table;
        return nullptr;
    };
    // The -1 stands for a report without S. It can equal no line count, and the test for too many
    // lines leaves it out.
    double samples = run.has("S") ? run.value("S") : -1.0;
    auto count_problem = [](const DataTable& table, const std::string& what) {
        return Problem{2, table.file->name + ", line " + std::to_string(table.first.size() + 1) +
                              ": the file holds " + std::to_string(table.first.size()) + " lines, " + what};
    };
    for (const DataTable& table : tables) {
        if (table.file->shape != FileShape::ending_times && table.file->shape != FileShape::sizes)
            continue;
        double lines = static_cast<double>(table.first.size());
        // A program summed up by its averages writes a size for every sample.
        HeadlineKind kind = run.program->headline;
        bool every_sample = kind == HeadlineKind::grid || kind == HeadlineKind::twolaw;
        if (every_sample && lines != samples)
            return count_problem(table, "but the report says every one of its samples has one");
        if (lines > samples && samples >= 0)
            return count_problem(table, "more than the report's samples");
    }
    // Here -1 means that the report gives no such count, and the comparison with distx.dat is then
    // skipped.
    double survivors = run.report_value("Samples not extinct", -1.0);
    // One summed up by its survivors writes the size of each sample alive at T; one by
    // its two endings, one line per sample in one file or the other.
    if (run.program->headline == HeadlineKind::limit && survivors >= 0.0) {
        const DataTable* dist = table_of("distx.dat");
        if (dist && static_cast<double>(dist->first.size()) != survivors)
            return count_problem(*dist, "but the report counts another number of samples not extinct");
    }
    if (run.program->headline == HeadlineKind::fate) {
        const DataTable* extinct = table_of("extinctx.dat");
        const DataTable* epidemic = table_of("epidemicx.dat");
        // With S = 100, 60 extinctions call for exactly 40 epidemics; each file alone could pass
        // the upper limit above and still leave samples unaccounted for.
        if (extinct && epidemic && static_cast<double>(extinct->first.size() + epidemic->first.size()) != samples)
            return count_problem(*epidemic, "and extinctx.dat " + std::to_string(extinct->first.size()) +
                                                ", which do not add up to the report's samples");
    }
    // Both files hold one line per individual alive at the end, so their lengths must match
    // whatever the number of samples.
    const DataTable* ages = table_of("agex.dat");
    const DataTable* remaining = table_of("liferemainx.dat");
    if (ages && remaining && ages->first.size() != remaining->first.size())
        return count_problem(*ages, "but liferemainx.dat lists " + std::to_string(remaining->first.size()) +
                                        " individuals");
    return {};
}

} // namespace plot
