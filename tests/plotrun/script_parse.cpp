/*
 * Sorts the lines of a gnuplot script by how they begin: data blocks become rows of numbers, a
 * plot command gives one string per line it spans, and output names and labels are gathered beside
 * them. element_of then searches the plot strings that parse_script collected.
 */
#include "script_parse.h"

#include <sstream>

#include "run_program.h"

ParsedScript parse_script(const std::string& script)
{
    ParsedScript parsed;
    std::vector<std::string> lines = lines_of(script);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("$") && line.ends_with(" << EOD")) {
            // The 8 is the $ plus the seven characters of the ending: "$mean << EOD" has 12, which
            // leaves the 4 of "mean" as the key.
            std::string name = line.substr(1, line.size() - 8);
            auto& rows = parsed.blocks[name];
            // Stops on the closing EOD, which the outer loop's own step then passes.
            for (++i; i < lines.size() && lines[i] != "EOD"; ++i) {
                std::istringstream in(lines[i]);
                std::vector<double> row;
                for (double value; in >> value;)
                    row.push_back(value);
                rows.push_back(row);
            }
            continue;
        }
        if (line.starts_with("plot ")) {
            std::string element = line.substr(5);
            // The three characters cut are the comma, the space and the backslash.
            while (element.ends_with(", \\") && i + 1 < lines.size()) {
                parsed.series.push_back(element.substr(0, element.size() - 3));
                element = lines[++i];
                element.erase(0, element.find_first_not_of(' '));
            }
            parsed.series.push_back(element);
        }
        if (line.starts_with("set output \""))
            parsed.outputs.push_back(line.substr(12, line.size() - 13));
        if (line.starts_with("set label "))
            parsed.labels.push_back(line);
        for (std::size_t from = line.find('\''); from != std::string::npos; from = line.find('\'', from)) {
            std::size_t to = line.find('\'', from + 1);
            if (to == std::string::npos)
                break;
            parsed.files.push_back(line.substr(from + 1, to - from - 1));
            from = to + 1;
        }
    }
    return parsed;
}

// The plot element that draws `source` ("$expected" or "'samplex.dat'"), or "".
std::string element_of(const ParsedScript& parsed, const std::string& source)
{
    // The added space keeps "$mean" from matching "$mean2".
    for (const std::string& element : parsed.series)
        if (element.starts_with(source + " "))
            return element;
    return "";
}
