#pragma once
// runsweep as the sweep tests run it: the tool on shell arguments in a scratch folder,
// and the whole tree a sweep leaves, to compare sweeps made in different ways.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ToolRun {
    int status;
    std::string output;
    std::string errors;
};

// runsweep with `arguments` (shell text) in `folder`.
ToolRun runsweep(const std::filesystem::path& folder, const std::string& arguments);

void write_text(const std::filesystem::path& file, const std::string& text);

// A scratch folder holding `plan` in the file "plan".
std::filesystem::path folder_with_plan(const std::string& plan);

// Every file and folder under `root`, by its path from there, with its bytes; the
// entries under `left_out` (a top-level name) are not listed.
std::map<std::string, std::string> tree(const std::filesystem::path& root, const std::string& left_out = "");

// Expects two trees to hold the same names with the same bytes, naming what differs
// without printing whole files.
void expect_same_tree(const std::map<std::string, std::string>& found,
                      const std::map<std::string, std::string>& expected, const std::string& what);

// The tab-separated fields of a line of runs.tsv.
std::vector<std::string> fields(const std::string& line);
