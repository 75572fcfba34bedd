/*
 * Turns the result files of a finished run into the few values that stand for it in a table. A
 * program's name is looked up once in HEADLINES for its kind, and the kind selects both the column
 * names and the way the files are read. headline_columns and headline_values switch on the same
 * kind and must agree in number and order, because callers pair them by position. Values travel as
 * text, with an empty text for one that cannot be given.
 */
#include "headlines.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// What a program's runs are summed up by; each kind has its columns and its reading.
enum class Headline { path, final_size, dieout, fate, limit, grid, twolaw };

// The order in these arrays must match the order in which headline_values pushes its values.
constexpr const char* PATH_COLUMNS[] = {"final_time", "final_size"};
constexpr const char* FINAL_SIZE_COLUMNS[] = {"final_size"};
constexpr const char* DIEOUT_COLUMNS[] = {"extinct", "extinct_share", "extinct_mean_time"};
// Two groups of three, one per count_share_mean call: the extinct file first, then the epidemic
// one.
constexpr const char* FATE_COLUMNS[] = {"extinct",  "extinct_share",  "extinct_mean_time",
                                        "epidemic", "epidemic_share", "epidemic_mean_time"};
constexpr const char* LIMIT_COLUMNS[] = {"survivors", "survivor_share", "survivor_mean_size"};
constexpr const char* GRID_COLUMNS[] = {"average_at_T"};
constexpr const char* TWOLAW_COLUMNS[] = {"average_at_T", "conditional_average_at_T"};

struct HeadlineOf {
    const char* program;
    Headline headline;
};

// A program without an entry here has no columns, which callers take to mean that it is not part
// of the suite.
constexpr HeadlineOf HEADLINES[] = {
    {"yulepath", Headline::path},          {"gainlosspath", Headline::path},
    {"logisticpath", Headline::path},      {"outbreakpath", Headline::path},
    {"markovpath", Headline::path},        {"markovscaled", Headline::path},
    {"gainlossdieout", Headline::dieout},  {"markovdieout", Headline::dieout},
    {"outbreakfate", Headline::fate},      {"markovlimit", Headline::limit},
    {"markovmean", Headline::grid},        {"lifespanmean", Headline::grid},
    {"twolawmean", Headline::twolaw},      {"lifespanpath", Headline::final_size},
    {"broodpath", Headline::final_size},
};

// The result points into the static table, so it stays valid and is not to be freed; null means an
// unknown name.
const HeadlineOf* headline_of(std::string_view program)
{
    for (const HeadlineOf& h : HEADLINES)
        if (program == h.program)
            return &h;
    return nullptr;
}

// The lines of a result file; a file that is missing has none.
std::vector<std::string> file_lines(const std::string& path, bool& present)
{
    std::ifstream in(path, std::ios::binary);
    // Lets callers tell a missing file from an empty one, as both give no lines.
    present = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The number in column `column` (from 0) of a line of blank-separated numbers.
bool number_in(const std::string& line, int column, double& value)
{
    std::istringstream fields(line);
    std::string field;
    // Reads and drops the fields before the wanted one: column 1 of "10 0.25" takes two turns and
    // leaves "0.25". A line with too few fields gives false.
    for (int k = 0; k <= column; ++k)
        if (!(fields >> field))
            return false;
    // from_chars does not accept a leading plus sign, so it is stepped over.
    const char* from = field.c_str() + (field[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(from, field.c_str() + field.size(), value);
    // The whole field must be a number: "3.5x" stops at the x and is refused.
    return error == std::errc() && end == field.c_str() + field.size();
}

// Gives an empty text when there are no lines or the last one has no readable number in that
// column.
std::string last_number(const std::vector<std::string>& lines, int column)
{
    double value = 0.0;
    return !lines.empty() && number_in(lines.back(), column, value) ? shortest(value) : "";
}

// Count, share of the samples and mean of a one-value-per-line file.
void count_share_mean(const std::string& path, std::int64_t samples, std::vector<std::string>& values)
{
    bool present = false;
    std::vector<std::string> lines = file_lines(path, present);
    double sum = 0.0;
    bool readable = present;
    for (const std::string& line : lines) {
        double value = 0.0;
        // One unreadable line is enough to leave the mean empty, while the count and share still
        // include that line.
        readable = readable && number_in(line, 0, value);
        sum += value;
    }
    double count = static_cast<double>(lines.size());
    values.push_back(present ? std::to_string(lines.size()) : "");
    values.push_back(present && samples > 0 ? shortest(count / static_cast<double>(samples)) : "");
    values.push_back(readable && !lines.empty() ? shortest(sum / count) : "");
}

} // namespace

// The span refers to static arrays, so it outlives the call; it is empty for an unknown program.
std::span<const char* const> headline_columns(std::string_view program)
{
    const HeadlineOf* of = headline_of(program);
    if (of == nullptr)
        return {};
    switch (of->headline) {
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

std::vector<std::string> headline_values(std::string_view program, const std::string& folder, std::int64_t samples)
{
    const HeadlineOf* of = headline_of(program);
    std::vector<std::string> values;
    if (of == nullptr)
        return values;
    bool present = false;
    switch (of->headline) {
    case Headline::path: {
        // Both values come from the last line, so the file is read once for the two.
        std::vector<std::string> path = file_lines(folder + "/samplex.dat", present);
        values.push_back(last_number(path, 0));
        values.push_back(last_number(path, 1));
        break;
    }
    case Headline::final_size:
        values.push_back(last_number(file_lines(folder + "/samplex.dat", present), 1));
        break;
    case Headline::dieout:
        count_share_mean(folder + "/extinctx.dat", samples, values);
        break;
    case Headline::fate:
        count_share_mean(folder + "/extinctx.dat", samples, values);
        count_share_mean(folder + "/epidemicx.dat", samples, values);
        break;
    case Headline::limit:
        count_share_mean(folder + "/distx.dat", samples, values);
        break;
    case Headline::grid:
        values.push_back(last_number(file_lines(folder + "/averagex.dat", present), 1));
        break;
    // With 11 lines in the first file and 8 in the second, the second value stays empty. If both
    // are missing the sizes agree at 0, and last_number gives the empty text.
    case Headline::twolaw: {
        std::vector<std::string> all = file_lines(folder + "/averagex.dat", present);
        std::vector<std::string> alive = file_lines(folder + "/caveragex.dat", present);
        values.push_back(last_number(all, 1));
        // The conditional average stops at the first grid time with no sample alive; it
        // has a value at T only when it runs through the whole grid.
        values.push_back(alive.size() == all.size() ? last_number(alive, 1) : "");
        break;
    }
    }
    return values;
}

// to_chars without a precision picks the fewest digits that read back exactly, so 2.0 becomes "2"
// and 0.1 stays "0.1". It writes no closing zero, hence the string built from two pointers.
std::string shortest(double value)
{
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "";
}
