// g++ 12 with AddressSanitizer warns falsely (-Wmaybe-uninitialized) inside the
// std::function that <regex> holds; the pragma stands before every include to reach it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "run_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One scratch folder per test process, made when a test first runs a program. Each
// test's runs are removed when the test ends, and the folder itself when the process
// ends, so nothing is left in the temporary directory.
struct Scratch {
    fs::path root;
    // Counts up through the whole process and is not reset when a test ends, so a folder name is
    // not used twice.
    int runs = 0;
};

Scratch& scratch()
{
    static Scratch folder;
    // An empty root means the folder is not made yet. The root is set only after mkdtemp succeeds,
    // so a call that throws leaves it empty and the next call tries again.
    if (folder.root.empty()) {
        std::string base = (fs::temp_directory_path() / "population-tests-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer
        // ending in a null byte.
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder under " + base);
        folder.root = name.data();
    }
    return folder;
}

class ScratchCleanup : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Asking for the folder creates it if no run has done so yet. Only the entries go here;
        // the root stays, because scratch() goes on handing out its path to later tests.
        Scratch& folder = scratch();
        // With an error code the iterator becomes an end iterator when the folder cannot be
        // opened, and the loop then does nothing instead of throwing out of the listener.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder.root, ignored))
            fs::remove_all(entry.path(), ignored);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        std::error_code ignored;
        fs::remove_all(scratch().root, ignored);
    }
};

// The initializer runs as this file's globals are set up, which puts the listener in place before
// the tests run. Append hands ownership to googletest, which deletes the listener.
const bool scratch_cleanup_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleanup);
    return true;
}();

} // namespace

fs::path scratch_folder()
{
    Scratch& folder = scratch();
    fs::path root = folder.root / ("run-" + std::to_string(++folder.runs));
    fs::create_directory(root);
    return root;
}

std::string program_path(const std::string& program)
{
    const char* folder = std::getenv("SUITE_PROGRAM_DIR");
    // A variable that is set but empty counts as unset, and the compiled-in PROGRAM_DIR is used.
    return (fs::path(folder != nullptr && *folder != '\0' ? folder : PROGRAM_DIR) / program).string();
}

namespace {

void write_text(const fs::path& file, const std::string& text)
{
    // Binary mode keeps the bytes as given, and the stream closes on return, so the text is on
    // file before the shell is started.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

} // namespace

std::string read_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A missing file gives a marker instead of an exception, so a comparison with expected bytes
    // fails with the file's name in its message. An existing empty file gives an empty string.
    if (!in)
        return "<missing " + file.filename().string() + ">";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

RunResult run_program(const std::string& program, const std::string& answers, const std::string& setup,
                      const std::string& arguments)
{
    fs::path root = scratch_folder();
    // The program works in a subfolder of its own. The answers, script, console and errors lie one
    // level above it, so files_left sees only what the setup and the program left.
    fs::path folder = root / "run";
    fs::create_directory(folder);
    write_text(root / "answers", answers);
    std::string binary = program_path(program);
    // Setup and program share one shell, so a limit or variable set by the setup holds for the
    // program too. The redirections are relative to the run folder, so the setup must not leave
    // it. An empty setup becomes ":", because the shell does not accept a bare ";" after "{". The
    // setup's own exit status is not looked at.
    std::string script = "cd '" + folder.string() + "' && { " + (setup.empty() ? ":" : setup) + "; '" + binary +
                         "' " + arguments + " < ../answers > ../console 2> ../errors; }";
    write_text(root / "script", script);
    int raw = std::system(("sh '" + (root / "script").string() + "'").c_str());
    RunResult run;
    // A program killed by a signal gives 128 + the signal whether the shell reports it as an exit
    // status or is itself ended by it: signal 9 gives 137 both ways.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.console = read_file(root / "console");
    run.errors = read_file(root / "errors");
    run.folder = folder;
    return run;
}

Description describe_program(const std::string& program)
{
    RunResult described = run_program(program, "", "", "--describe");
    if (described.status != 0)
        throw std::runtime_error(program + " --describe: " + described.errors);
    // One answer or one file a line, as the description writes them; the files are the
    // lines of its "files" list (the headline columns have names and words too).
    static const std::regex answer(R"re(^    \{"key": "([^"]*)", "name": "[^"]*", "prompt": "([^"]*)", "kind": "([a-z]+)"(.*)\},?$)re");
    static const std::regex file(R"re(^    \{"name": "([^"]*)", "holds": )re");
    Description description{{}, {}, described.console.find("\"console_items\": true") != std::string::npos};
    bool in_files = false;
    for (const std::string& line : lines_of(described.console)) {
        std::smatch match;
        // A line indented by exactly two blanks opens or closes a top-level member, so it alone
        // switches the state. Entries are indented by four and leave it as it is.
        if (line.starts_with("  \"") || line.starts_with("  ]"))
            in_files = line == "  \"files\": [";
        if (std::regex_match(line, match, answer)) {
            // A law's items are the names in its "items" list, one "(" each.
            std::string rest = match[4].str();
            std::size_t list = rest.find("\"items\": [");
            // Cut at the first "]" so that a "(" later in the line is not counted. A list of
            // "P(0)", "P(1)", "P(2)" gives 3 items; a law without a list gives 0, and every other
            // kind gives 1.
            std::string listed = list == std::string::npos ? "" : rest.substr(list, rest.find(']', list) - list);
            int items = match[3].str() == "law" ? static_cast<int>(std::count(listed.begin(), listed.end(), '(')) : 1;
            description.answers.push_back({match[1].str(), match[2].str(), match[3].str(), items});
        } else if (in_files && std::regex_search(line, match, file)) {
            description.files.push_back(match[1].str());
        }
    }
    return description;
}

std::string names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives the entries in no fixed order, so they are sorted to make the
    // joined text comparable.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

std::string files_left(const RunResult& run)
{
    return names_in(run.folder);
}

std::string example_answers(const std::string& program)
{
    return read_file(fs::path(EXAMPLES_DIR) / (program + ".txt"));
}

std::string read_fixture(const std::string& file)
{
    return read_file(fs::path(FIXTURE_ROOT) / file);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line break adds no empty line, but empty lines within the text are kept: "a\n\nb\n"
    // gives "a", "" and "b", and an empty text gives no lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void expect_fixture(const RunResult& run, const std::string& fixture, const std::vector<std::string>& derived)
{
    fs::path expected = fs::path(FIXTURE_ROOT) / fixture;
    ASSERT_TRUE(fs::is_directory(expected)) << "no expected output at " << expected;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.console, read_file(expected / "console")) << "console of " << fixture;
    // Collects every name the run may leave. A name in `derived` must not also be kept in the
    // fixture, since it would then appear twice in the joined text and fail the last check.
    std::vector<std::string> names = derived;
    if (!fs::exists(expected / "run.json")) {
        // The record's bytes follow from the answers and the other files: it is held to them.
        names.push_back("run.json");
        expect_run_record(run);
    }
    for (const auto& entry : fs::directory_iterator(expected)) {
        std::string name = entry.path().filename().string();
        // The console was compared above and is not a file in the run's folder, so it must stay
        // out of the names.
        if (name == "console")
            continue;
        names.push_back(name);
        EXPECT_EQ(read_file(run.folder / name), read_file(entry.path())) << name << " of " << fixture;
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(files_left(run), joined) << "files left by " << fixture;
}

std::vector<std::pair<std::string, long long>> recorded_files(const std::string& record)
{
    static const std::regex entry(R"re(\{"name": "([^"]*)", "bytes": ([0-9]+)\})re");
    std::vector<std::pair<std::string, long long>> files;
    std::size_t start = record.find("\"files\": [");
    // If the list's opening is not found, start is npos and this search fails too. Either case
    // returns no files, which expect_run_record reports as a record listing none.
    std::size_t end = record.find(']', start);
    if (start == std::string::npos || end == std::string::npos)
        return files;
    std::string list = record.substr(start, end - start);
    for (std::sregex_iterator match(list.begin(), list.end(), entry), none; match != none; ++match)
        files.emplace_back((*match)[1].str(), std::stoll((*match)[2].str()));
    return files;
}

void expect_run_record(const RunResult& run)
{
    std::string record = read_file(run.folder / "run.json");
    ASSERT_TRUE(record.starts_with("{\n  \"program\": ")) << record;
    // The record does not list itself, so its name is put in first. The first listed file is
    // therefore names[1], which has to be checked before the sort below.
    std::vector<std::string> names{"run.json"};
    for (const auto& [name, bytes] : recorded_files(record)) {
        names.push_back(name);
        std::error_code missing;
        // For a missing file file_size returns the largest unsigned value, which becomes -1 here
        // and cannot equal a recorded size.
        EXPECT_EQ(static_cast<long long>(fs::file_size(run.folder / name, missing)), bytes)
            << name << " in run.json: " << missing.message();
    }
    ASSERT_GE(names.size(), 2u) << "run.json lists no file: " << record;
    EXPECT_EQ(names[1], "datax.dat") << "the report is the first file written";
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(files_left(run), joined) << "run.json lists every file the run left, and only those";
}

std::string expect_refusal_place(const std::string& program, const std::string& errors)
{
    static std::map<std::string, Description> described;
    // Describing a program means running it, so each description is kept for the rest of the
    // process. The right side of the assignment is evaluated first, so a throw leaves no empty
    // entry behind.
    if (!described.contains(program))
        described[program] = describe_program(program);
    const Description& description = described[program];
    std::vector<std::string> lines = lines_of(errors);
    std::string line = lines.empty() ? "" : lines.back();
    static const std::regex form(
        R"re(^([A-Za-z0-9_]+): (-|[A-Za-z0-9_]+(\[[0-9]+\])?(,[A-Za-z0-9_]+(\[[0-9]+\])?)*): .+$)re");
    std::smatch match;
    if (!std::regex_match(line, match, form) || match[1].str() != program) {
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // string, hence the explicit failure and return.
        ADD_FAILURE() << "not a refusal of " << program << ": " << line;
        return "";
    }
    std::string where = match[2].str();
    if (where == "-")
        return where;
    // Every key an answer's, an item only of a law and within its items, in the order asked.
    std::stringstream places(where);
    std::string place;
    std::size_t earliest = 0;
    while (std::getline(places, place, ',')) {
        // For "a,b[2]" the first place has no bracket, so substr takes all of "a"; the second
        // gives key "b", and stoi reads 2 and stops at the "]".
        std::size_t bracket = place.find('[');
        std::string key = place.substr(0, bracket);
        auto answer = std::find_if(description.answers.begin(), description.answers.end(),
                                   [&](const DescribedAnswer& a) { return a.key == key; });
        if (answer == description.answers.end()) {
            ADD_FAILURE() << program << " has no answer " << key << ": " << line;
            // An unknown key has no position to check, so the order reached so far stays as it was
            // for the next key.
            continue;
        }
        auto position = static_cast<std::size_t>(answer - description.answers.begin());
        EXPECT_GE(position, earliest) << "the keys in the order asked: " << line;
        // The next key must come strictly later, so a repeated key fails as well: after position 1
        // the earliest allowed is 2.
        earliest = position + 1;
        if (bracket != std::string::npos) {
            int item = std::stoi(place.substr(bracket + 1));
            EXPECT_EQ(answer->kind, "law") << line;
            // Items are counted from 0, so a law of 3 items allows 0 to 2.
            EXPECT_LT(item, answer->items) << line;
        }
    }
    return where;
}

void expect_refused(const std::string& program, const std::string& answers, const std::string& named)
{
    RunResult run = run_program(program, answers);
    EXPECT_EQ(run.status, 2) << program << " " << answers;
    EXPECT_NE(run.errors.find(named), std::string::npos) << answers << ": " << run.errors;
    expect_refusal_place(program, run.errors);
    // The place check reads only the last line. One line break in all, standing at the end, shows
    // that nothing came before it.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << "one line: " << run.errors;
    EXPECT_TRUE(run.errors.ends_with('\n')) << "one line: " << run.errors;
    EXPECT_EQ(files_left(run), "") << answers;
}

void expect_unreadable(const std::string& program, const std::string& answers, const std::string& named)
{
    // The planted file would be changed if the program wrote its report, so its old bytes, with
    // the line break echo adds, show that the dialogue stopped first.
    RunResult run = run_program(program, answers, "echo old > datax.dat");
    EXPECT_EQ(run.status, 2) << program << " " << answers;
    EXPECT_NE(run.errors.find(named), std::string::npos) << answers << ": " << run.errors;
    expect_refusal_place(program, run.errors);
    EXPECT_EQ(read_file(run.folder / "datax.dat"), "old\n") << answers;
    EXPECT_EQ(files_left(run), "datax.dat") << answers;
}

RunResult expect_file_failure(const std::string& program, const std::string& answers, const std::string& setup,
                              const std::string& named)
{
    RunResult run = run_program(program, answers, setup);
    EXPECT_EQ(run.status, 1) << program << " " << setup;
    EXPECT_NE(run.errors.find(named), std::string::npos) << setup << ": " << run.errors;
    // Searches the joined names, so a ".run-" anywhere in a name counts as a leftover temporary
    // file.
    EXPECT_EQ(files_left(run).find(".run-"), std::string::npos) << "temporary files left: " << files_left(run);
    return run;
}

RunResult expect_written(const std::string& program, const std::string& answers, const std::string& file,
                         const std::string& expected)
{
    RunResult run = run_program(program, answers);
    EXPECT_EQ(run.status, 0) << program << " " << answers << ": " << run.errors;
    EXPECT_EQ(read_file(run.folder / file), expected) << file << " of " << answers;
    return run;
}

void expect_step_grid(const std::string& text, const std::string& first,
                      const std::vector<std::pair<int, std::string>>& steps)
{
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.front().first, 1) << "the first step must start at cell 1";
    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[0], first);
    std::size_t step = 0;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        // Moves on to the last step starting at or before cell k. With steps at 1 and 4, cells 1
        // to 3 take the first value and cells 4 to 10000 the second.
        while (step + 1 < steps.size() && static_cast<std::size_t>(steps[step + 1].first) <= k)
            ++step;
        std::size_t tab = lines[k].find("\t ");
        ASSERT_NE(tab, std::string::npos) << lines[k];
        // Only the value after the tab and blank is compared, not the time before it. The
        // assertion stops at the first wrong cell instead of reporting thousands.
        ASSERT_EQ(lines[k].substr(tab + 2), steps[step].second) << "cell " << k << ", line " << k + 1;
    }
}

void expect_constant_grid(const std::string& text, const std::string& first, const std::string& value)
{
    expect_step_grid(text, first, {{1, value}});
}

HeldRun start_held_run(const std::string& program, const fs::path& folder, const std::vector<std::string>& arguments)
{
    int go[2];
    if (pipe(go) != 0)
        return {-1, -1};
    std::string binary = program_path(program);
    // The program's bare name becomes argv[0], while execv gets the full path.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_t child = fork();
    if (child == 0) {
        char byte;
        // The child gives up its copy of the writing end. Otherwise its read could not see the end
        // of the pipe when the parent closes without writing, and it would wait forever.
        close(go[1]);
        if (read(go[0], &byte, 1) != 1 || chdir(folder.c_str()) != 0)
            _exit(127);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // execv replaces the child but keeps its process id, so the id returned before the release
        // is that of the started program.
        execv(binary.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and the flushing of output
        // buffers the child copied from the test process.
        _exit(127);
    }
    close(go[0]);
    return {static_cast<int>(child), go[1]};
}

int release_held_run(const HeldRun& run)
{
    bool released = write(run.release, "g", 1) == 1;
    // The pipe is closed and the child waited for even when the write failed: the child then reads
    // the end of the pipe, exits with 127 and is reaped. This closes the descriptor, so a held run
    // can be released only once.
    close(run.release);
    int raw = 0;
    waitpid(run.pid, &raw, 0);
    if (!released)
        return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

