/*
 * Runs the sweep tool through the shell and turns what it leaves into plain values that tests can
 * compare. A test can make a scratch folder with a plan, run the tool there, then read the tree it
 * left or split table lines into fields.
 */
#include "sweep_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "run_program.h"
#include "sweep.h"

namespace fs = std::filesystem;

ToolRun runsweep(const fs::path& folder, const std::string& arguments)
{
    // Both captures sit beside the folder, not in it, so a tree() of the folder does not list
    // them; a second run in the same folder overwrites them.
    std::string out = folder.string() + ".out";
    std::string err = folder.string() + ".err";
    std::string command = "cd " + shell_quote(folder.string()) + " && " + shell_quote(program_path("runsweep")) +
                          " " + arguments + " > " + shell_quote(out) + " 2> " + shell_quote(err) + " < /dev/null";
    int raw = std::system(command.c_str());
    // An exit with 2 gives 2; a shell ended by signal 2 gives 130.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), read_file(out), read_file(err)};
}

void write_text(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

fs::path folder_with_plan(const std::string& plan)
{
    fs::path folder = scratch_folder();
    write_text(folder / "plan", plan);
    return folder;
}

std::map<std::string, std::string> tree(const fs::path& root, const std::string& left_out)
{
    std::map<std::string, std::string> entries;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        std::string name = fs::relative(entry->path(), root).string();
        // The added slash keeps siblings apart: leaving out "out" drops "out/plan.txt" but not
        // "outer".
        if (!left_out.empty() && (name == left_out || name.rfind(left_out + "/", 0) == 0)) {
            if (entry->is_directory())
                entry.disable_recursion_pending();
            continue;
        }
        entries[name] = entry->is_directory() ? "<folder>" : read_file(entry->path());
    }
    return entries;
}

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> values;
    std::size_t from = 0;
    for (;;) {
        std::size_t tab = line.find('\t', from);
        // Without a further tab, tab is npos and substr cuts the huge count to the end of the
        // line; "3\t\t" gives "3" and two empty fields.
        values.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos)
            return values;
        from = tab + 1;
    }
}

void expect_same_tree(const std::map<std::string, std::string>& found,
                      const std::map<std::string, std::string>& expected, const std::string& what)
{
    std::string names_found, names_expected;
    for (const auto& entry : found)
        names_found += entry.first + " ";
    for (const auto& entry : expected)
        names_expected += entry.first + " ";
    EXPECT_EQ(names_found, names_expected) << what;
    for (const auto& [name, bytes] : found) {
        auto other = expected.find(name);
        if (other != expected.end()) {
            EXPECT_TRUE(bytes == other->second) << what << ": " << name << " differs";
        }
    }
}
