#include "headlines.h"

#include <fcntl.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "regular_file.h"

using suite::HeadlineKind;

namespace {

// The run's folder as its headlines read it, with the first damage found in its files.
struct RunFiles {
    std::string folder;
    std::string* damage;
};

void damaged(const RunFiles& run, const std::string& name, const std::string& why)
{
    if (run.damage->empty())
        *run.damage = run.folder + "/" + name + " " + why;
}

// The lines of a result file, which a complete run has written: a file that is missing,
// not a regular file or past the size limit is damage, and has no lines.
std::vector<std::string> file_lines(const RunFiles& run, const std::string& name)
{
    std::string bytes;
    FileRead read = read_regular_file(AT_FDCWD, run.folder + "/" + name, DATA_FILE_LIMIT, bytes);
    std::vector<std::string> lines;
    if (read.outcome == FileOutcome::missing) {
        damaged(run, name, "is missing");
        return lines;
    }
    if (read.outcome != FileOutcome::read) {
        damaged(run, name, file_read_problem(read, DATA_FILE_LIMIT));
        return lines;
    }
    for (std::size_t from = 0; from < bytes.size();) {
        std::size_t end = bytes.find('\n', from);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The number in column `column` (from 0) of a line of blank-separated numbers; a number
// beyond the range of a double, or not finite, is none.
bool number_in(const std::string& line, int column, double& value)
{
    std::istringstream fields(line);
    std::string field;
    for (int k = 0; k <= column; ++k)
        if (!(fields >> field))
            return false;
    const char* from = field.c_str() + (field[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(from, field.c_str() + field.size(), value);
    return error == std::errc() && end == field.c_str() + field.size() && std::isfinite(value);
}

// The number in column `column` of the file's last line, which every complete run has.
std::string last_number(const RunFiles& run, const std::string& name, const std::vector<std::string>& lines,
                        int column)
{
    double value = 0.0;
    if (!lines.empty() && number_in(lines.back(), column, value))
        return shortest(value);
    if (run.damage->empty() && lines.empty())
        damaged(run, name, "is empty");
    else if (run.damage->empty())
        damaged(run, name, "line " + std::to_string(lines.size()) + " has no number in column " +
                               std::to_string(column + 1));
    return "";
}

// Count, share of the samples and mean of a one-value-per-line file, every line of
// which must be a number.
void count_share_mean(const RunFiles& run, const std::string& name, std::int64_t samples,
                      std::vector<std::string>& values)
{
    std::string before = *run.damage;
    std::vector<std::string> lines = file_lines(run, name);
    bool present = run.damage->size() == before.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < lines.size() && present; ++i) {
        double value = 0.0;
        if (!number_in(lines[i], 0, value)) {
            damaged(run, name, "line " + std::to_string(i + 1) + " \"" + lines[i].substr(0, 40) +
                                   "\" is not a finite number");
            present = false;
        }
        sum += value;
    }
    double count = static_cast<double>(lines.size());
    values.push_back(present ? std::to_string(lines.size()) : "");
    values.push_back(present && samples > 0 ? shortest(count / static_cast<double>(samples)) : "");
    values.push_back(present && !lines.empty() ? shortest(sum / count) : "");
}

} // namespace

std::vector<std::string> headline_values(HeadlineKind kind, const std::string& folder, std::int64_t samples,
                                         std::string& damage)
{
    damage.clear();
    std::vector<std::string> values;
    RunFiles run{folder, &damage};
    switch (kind) {
    case HeadlineKind::path: {
        std::vector<std::string> path = file_lines(run, "samplex.dat");
        values.push_back(last_number(run, "samplex.dat", path, 0));
        values.push_back(last_number(run, "samplex.dat", path, 1));
        break;
    }
    case HeadlineKind::final_size:
        values.push_back(last_number(run, "samplex.dat", file_lines(run, "samplex.dat"), 1));
        break;
    case HeadlineKind::dieout:
        count_share_mean(run, "extinctx.dat", samples, values);
        break;
    case HeadlineKind::fate:
        count_share_mean(run, "extinctx.dat", samples, values);
        count_share_mean(run, "epidemicx.dat", samples, values);
        break;
    case HeadlineKind::limit:
        count_share_mean(run, "distx.dat", samples, values);
        break;
    case HeadlineKind::grid:
        values.push_back(last_number(run, "averagex.dat", file_lines(run, "averagex.dat"), 1));
        break;
    case HeadlineKind::twolaw: {
        std::vector<std::string> all = file_lines(run, "averagex.dat");
        std::vector<std::string> alive = file_lines(run, "caveragex.dat");
        values.push_back(last_number(run, "averagex.dat", all, 1));
        // The conditional average stops at the first grid time with no sample alive; it
        // has a value at T only when it runs through the whole grid.
        values.push_back(alive.size() == all.size() ? last_number(run, "caveragex.dat", alive, 1) : "");
        break;
    }
    }
    if (!damage.empty())
        values.assign(values.size(), "");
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
