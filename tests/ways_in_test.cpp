// The three ways in to a dialogue (typed on standard input, a file given by --answers,
// every answer by its key) and the run record run.json that every run that ends well
// writes: each way gives the same files, and the record's items, fed back, give them
// again.

// g++ 12 with AddressSanitizer warns falsely (-Wmaybe-uninitialized) inside the
// std::function that <regex> holds; the pragma stands before every include to reach it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The items of every answer in a record, in the order recorded: one for a number, the
// probabilities of a law.
struct RecordedAnswer {
    std::string key;
    std::vector<std::string> items;
};

std::vector<RecordedAnswer> recorded_answers(const std::string& record)
{
    static const std::regex answer(R"re(^    \{"key": "([^"]*)", "prompt": "[^"]*", "item": (\[[^\]]*\]|"[^"]*"))re");
    static const std::regex item(R"re("([^"]*)")re");
    std::vector<RecordedAnswer> answers;
    for (const std::string& line : lines_of(record)) {
        std::smatch match;
        if (!std::regex_search(line, match, answer))
            continue;
        RecordedAnswer recorded{match[1].str(), {}};
        std::string items = match[2].str();
        for (std::sregex_iterator i(items.begin(), items.end(), item), none; i != none; ++i)
            recorded.items.push_back((*i)[1].str());
        answers.push_back(recorded);
    }
    return answers;
}

// The record's items as --KEY VALUE arguments, a law as its comma list.
std::string named_arguments(const std::vector<RecordedAnswer>& answers)
{
    std::string arguments;
    for (const RecordedAnswer& answer : answers) {
        std::string value;
        for (const std::string& item : answer.items)
            value += (value.empty() ? "" : ",") + item;
        arguments += " --" + answer.key + " '" + value + "'";
    }
    return arguments;
}

// `run` left the same files as `reference`, the record included, with the same bytes.
void expect_same_files(const RunResult& run, const RunResult& reference, const std::string& how)
{
    ASSERT_EQ(run.status, 0) << how << ": " << run.errors;
    EXPECT_EQ(run.errors, reference.errors) << how;
    EXPECT_EQ(files_left(run), files_left(reference)) << how;
    for (const auto& entry : fs::directory_iterator(reference.folder)) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(read_file(run.folder / name), read_file(entry.path())) << name << " " << how;
    }
}

// An answers file in a run's scratch folder, beside its run folder.
std::string answers_file_setup(const std::string& text)
{
    std::string quoted;
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "printf '%s' '" + quoted + "' > ../answers.txt";
}

TEST(RunRecord, EveryProgramsItemsGiveItsRunAgainEveryWayIn)
{
    for (const char* program : SUITE_PROGRAMS) {
        const Description description = describe_program(program);
        const std::string example = example_answers(program);
        RunResult typed = run_program(program, example);
        ASSERT_EQ(typed.status, 0) << program << typed.errors;
        expect_run_record(typed);
        const std::string record = read_file(typed.folder / "run.json");
        EXPECT_NE(record.find("\"program\": \"" + std::string(program) + "\""), std::string::npos) << record;

        // The record holds every answer of the description, in order, with the items as
        // they were typed.
        std::vector<RecordedAnswer> answers = recorded_answers(record);
        ASSERT_EQ(answers.size(), description.answers.size()) << program << "\n" << record;
        std::string items;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].key, description.answers[i].key) << program;
            EXPECT_EQ(static_cast<int>(answers[i].items.size()), description.answers[i].items) << program;
            for (const std::string& item : answers[i].items)
                items += (items.empty() ? "" : " ") + item;
        }
        std::istringstream example_items(example);
        std::string joined;
        for (std::string item; example_items >> item;)
            joined += (joined.empty() ? "" : " ") + item;
        EXPECT_EQ(items, joined) << program;

        // Fed back on standard input, from a file and by name, the items give the same
        // files, the record itself included; without prompts the console holds only what
        // follows the dialogue.
        RunResult again = run_program(program, items);
        expect_same_files(again, typed, std::string(program) + " on standard input");
        EXPECT_EQ(again.console, typed.console) << program;

        RunResult from_file = run_program(program, "", answers_file_setup("# " + std::string(program) + "\n" + items),
                                          "--answers ../answers.txt");
        expect_same_files(from_file, typed, std::string(program) + " --answers");
        RunResult by_name = run_program(program, "", "", named_arguments(answers));
        expect_same_files(by_name, typed, std::string(program) + " by name");
        EXPECT_EQ(from_file.console, by_name.console) << program;
        EXPECT_TRUE(typed.console.ends_with(by_name.console)) << program;
        EXPECT_EQ(by_name.console.find(" = "), std::string::npos) << program << " prompts: " << by_name.console;
        EXPECT_EQ(by_name.console.empty(), !description.console_items) << program << ": " << by_name.console;
    }
}

// The record of one run written out by hand from its answers: the exact items, the values
// as the program holds them (0.0004 is the double 0.00040000000000000002), an infinite
// time as a string, and the two files with their sizes.
TEST(RunRecord, OfARunWithAnInfiniteTime)
{
    RunResult run = run_program("gainlosspath", "0.0004 1 inf 10 3");
    ASSERT_EQ(run.status, 0) << run.errors;
    auto bytes = [&](const char* name) { return std::to_string(fs::file_size(run.folder / name)); };
    EXPECT_EQ(read_file(run.folder / "run.json"),
              "{\n"
              "  \"program\": \"gainlosspath\",\n"
              "  \"version\": \"" SUITE_VERSION "\",\n"
              "  \"answers\": [\n"
              "    {\"key\": \"birth_rate\", \"prompt\": \" Birth rate (any positive real number) = \", \"item\": "
              "\"0.0004\", \"value\": 0.00040000000000000002},\n"
              "    {\"key\": \"death_rate\", \"prompt\": \" Death rate (any positive real number) = \", \"item\": "
              "\"1\", \"value\": 1},\n"
              "    {\"key\": \"T\", \"prompt\": \" Time to be simulated (positive real number<=1000) = \", \"item\": "
              "\"inf\", \"value\": \"inf\"},\n"
              "    {\"key\": \"N0\", \"prompt\": \" Initial size of the process (not so large positive integer) = \", "
              "\"item\": \"10\", \"value\": 10},\n"
              "    {\"key\": \"seed\", \"prompt\": \" Random number seed (any integer) = \", \"item\": \"3\", "
              "\"value\": 3}\n"
              "  ],\n"
              "  \"seed\": 3,\n"
              "  \"files\": [\n"
              "    {\"name\": \"datax.dat\", \"bytes\": " +
                  bytes("datax.dat") +
                  "},\n"
                  "    {\"name\": \"samplex.dat\", \"bytes\": " +
                  bytes("samplex.dat") +
                  "}\n"
                  "  ],\n"
                  "  \"notes\": []\n"
                  "}\n");
}

// A law holds its items, their values and the whole law as used; a single-precision
// answer its value in nine digits, which read back to the same float.
TEST(RunRecord, OfALawAndASinglePrecisionAnswer)
{
    RunResult run = run_program("lifespanpath", "0.1 0.2 0.3 0.1 0.1 1 1 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string record = read_file(run.folder / "run.json");
    EXPECT_NE(record.find("\"item\": \"0.1\", \"value\": 0.100000001}"), std::string::npos) << record;
    EXPECT_NE(record.find("\"item\": [\"0.2\", \"0.3\", \"0.1\", \"0.1\"], \"value\": [0.20000000000000001, "
                          "0.29999999999999999, 0.10000000000000001, 0.10000000000000001], \"law\": "
                          "[0.20000000000000001, 0.29999999999999999, 0.10000000000000001, 0.10000000000000001, "
                          "0.30000000000000004]}"),
              std::string::npos)
        << record;
}

// A note told on standard error stands in the record as the same line.
TEST(RunRecord, HoldsTheNotes)
{
    RunResult run = run_program("gainlossdieout", "2 1 100 1 5 20 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(run.errors.starts_with("gainlossdieout: ")) << run.errors;
    std::string line = run.errors.substr(0, run.errors.size() - 1);
    EXPECT_NE(read_file(run.folder / "run.json").find("  \"notes\": [\n    \"" + line + "\"\n  ]\n}\n"),
              std::string::npos)
        << read_file(run.folder / "run.json");
}

// A law that is not a probability law runs as it stands, with a note on standard error
// and in the record saying what is wrong and what the sampler draws instead; a law
// whose remainder p(4) falls below 0 only by the rounding of its subtractions is one.
TEST(RunRecord, ALawThatIsNoProbabilityLawIsRunWithANote)
{
    struct LawCase {
        const char* program;
        const char* answers;
        const char* note; // "" for none
    };
    // The shares are of the 32768 uniform values: 0.7 takes the 22937 values below it,
    // and 3.05176e-05 is 1/32768, the value 1 alone.
    const LawCase cases[] = {
        {"markovmean", "1 0.7 0.5 0.25 1 3 2 1",
         "markovmean: the remainder p(4) = -0.45 is below 0, so p(0) to p(4) are not a probability law: the "
         "simulation draws 0 offspring with probability 0.699982 and 2 with 0.300018 (a mean of 0.600037, where the "
         "report's mean is -0.05), and no theory of the law applies"},
        {"markovpath", "1 0.5 0.5 0.5 1 1 1",
         "markovpath: the remainder p(4) = -0.5 is below 0, so p(0) to p(4) are not a probability law: the "
         "simulation draws 0 offspring with probability 0.499969, 2 with 0.5 and 3 with 3.05176e-05 (a mean of "
         "1.00009, where the report's mean is 0.5), and no theory of the law applies"},
        {"lifespanpath", "1 -0.5 0 1.5 0 1 3 1",
         "lifespanpath: p(0) = -0.5 and p(2) = 1.5 are outside [0, 1], so p(0) to p(4) are not a probability law: "
         "the simulation draws 2 offspring with probability 0.999969 and 4 with 3.05176e-05 (a mean of 2.00006, "
         "where the report's mean is 3), and no theory of the law applies"},
        {"twolawmean", "5 1 0.25 0.5 0.25 0.9 0.25 0.25 1 4 2 1",
         "twolawmean: the remainder q(4) = -0.4 is below 0, so q(0) to q(4) are not a probability law: the "
         "simulation draws 0 offspring with probability 0.899994 and 2 with 0.100006 (a mean of 0.200012, where the "
         "report's mean is -0.35), and no theory of the law applies"},
        // 1 - 0.3 - 0.3 - 0.4 is -5.6e-17 in doubles.
        {"markovmean", "1 0.3 0.3 0.4 1 3 2 1", ""},
        {"lifespanpath", "1 0.2 0.3 0.1 0.4 1 3 1", ""},
    };
    for (const LawCase& c : cases) {
        RunResult run = run_program(c.program, c.answers);
        ASSERT_EQ(run.status, 0) << c.answers << ": " << run.errors;
        std::string line = c.note;
        EXPECT_EQ(run.errors, line.empty() ? "" : line + "\n") << c.answers;
        std::string notes = line.empty() ? "  \"notes\": []\n" : "  \"notes\": [\n    \"" + line + "\"\n  ]\n";
        EXPECT_NE(read_file(run.folder / "run.json").find(notes), std::string::npos) << c.answers;
        EXPECT_EQ(run.console.find("probability law"), std::string::npos) << c.answers;
    }
}

// A folder that holds an older run of another program: the record names only the files
// of the run that wrote it, in the order written.
TEST(RunRecord, TellsTheLastRunsFilesFromOlderOnes)
{
    RunResult run = run_program("markovpath", "1 0.2 0.3 0.1 1 3 1",
                                "printf 'older\\n' > averagex.dat; printf 'older\\n' > datax.dat");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(files_left(run), "averagex.dat datax.dat run.json samplex.dat");
    std::vector<std::pair<std::string, long long>> listed = recorded_files(read_file(run.folder / "run.json"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].first, "datax.dat");
    EXPECT_EQ(listed[1].first, "samplex.dat");
    EXPECT_EQ(listed[1].second, static_cast<long long>(fs::file_size(run.folder / "samplex.dat")));
    EXPECT_EQ(read_file(run.folder / "averagex.dat"), "older\n");
}

// A run that fails leaves an earlier record as it was, like every other file.
TEST(RunRecord, AFailedRunLeavesTheEarlierOne)
{
    RunResult failed = run_program("gainlosspath", "1 1 10 100 1",
                                   "printf '{}' > run.json; echo old > datax.dat; ulimit -f 1");
    EXPECT_EQ(failed.status, 1) << failed.errors;
    EXPECT_EQ(read_file(failed.folder / "run.json"), "{}");
    EXPECT_EQ(files_left(failed), "datax.dat run.json");
}

// Comments: "#" to the end of the line, before, between and right after items.
TEST(WaysIn, CommentsAreSkippedOnEveryWayIn)
{
    RunResult plain = run_program("yulepath", "1 1 1 1");
    const std::string commented = "# yulepath, a short run\n1 # rate\n1#time\n  1 ##size\n1";
    RunResult typed = run_program("yulepath", commented);
    expect_same_files(typed, plain, "comments on standard input");
    EXPECT_EQ(typed.console, plain.console);
    RunResult from_file = run_program("yulepath", "", answers_file_setup(commented + "\n# the end\n"),
                                      "--answers ../answers.txt");
    expect_same_files(from_file, plain, "comments in --answers");
    EXPECT_EQ(from_file.console, "");
}

// Items after the seed: refused in a file given by --answers, left unread on standard input.
TEST(WaysIn, ItemsLeftOverAfterTheSeed)
{
    RunResult typed = run_program("yulepath", "1 1 1 1 7 junk");
    EXPECT_EQ(typed.status, 0) << typed.errors;
    RunResult from_file = run_program("yulepath", "", answers_file_setup("1 1 1 1\n7 junk\n"), "--answers ../answers.txt");
    EXPECT_EQ(from_file.status, 2);
    EXPECT_EQ(from_file.errors,
              "yulepath: -: ../answers.txt holds more items than the dialogue asks for: \"7\" is left over after "
              "the seed\n");
    EXPECT_EQ(files_left(from_file), "");
}

// Every refusal of the command line comes before anything runs: exit status 2, one line
// naming what is wrong, nothing on the console, no file touched.
TEST(WaysIn, RefusedCommandLines)
{
    const std::string all = " --birth_rate 1 --death_rate 1 --T 1 --N0 1 --seed 1";
    struct Refusal {
        const char* program;
        std::string arguments;
        std::string message;
    };
    const Refusal cases[] = {
        {"gainlosspath", " --birth_rate 1 --death_rate 1 --T 1 --N0 1", "-: the answer --seed is missing"},
        {"gainlosspath", all + " --K 3", "-: unknown answer key \"--K\""},
        {"gainlosspath", all + " --T 2", "-: the answer --T is given twice"},
        {"gainlosspath", " --birth_rate", "-: the answer --birth_rate has no value"},
        {"gainlosspath", " birth_rate 1", "-: unknown argument \"birth_rate\""},
        {"gainlosspath", " --birth_rate 1x --death_rate 1 --T 1 --N0 1 --seed 1",
         "birth_rate: cannot read Birth rate: expected a number, found \"1x\""},
        {"gainlosspath", " --birth_rate '' --death_rate 1 --T 1 --N0 1 --seed 1",
         "birth_rate: cannot read Birth rate: expected a number, found \"\""},
        {"gainlosspath", " --birth_rate 1 --death_rate 1 --T 1 --N0 1.5 --seed 1",
         "N0: cannot read Initial size of the process: expected an integer, found \"1.5\""},
        {"gainlosspath",
         " --birth_rate nan --death_rate 1 --T 1 --N0 1 --seed 1", "birth_rate: Birth rate nan is outside"},
        {"markovpath", " --rate 1 --law 0.25,0.5 --T 1 --N0 1 --seed 1",
         "law: --law needs 3 comma-separated probabilities p(0),p(2),p(3), found 2"},
        {"twolawmean", " --K 5 --rate 1 --p 0.2,0.3,0.3 --q 0.1,0.2,0.3,0.4 --T 1 --N0 1 --S 1 --seed 1",
         "q: --q needs 3 comma-separated probabilities q(0),q(2),q(3), found 4"},
        {"broodpath",
         " --a 1 --law 0.1,0.2,x,0.3 --T 1 --N0 1 --seed 1", "law[2]: cannot read p(2): expected a number, found "
         "\"x\""},
        {"yulepath", " --answers", "-: --answers needs the name of a file of answers"},
        {"yulepath",
         " --answers ../none.txt", "-: cannot read the answers from ../none.txt: No such file or directory"},
        {"yulepath", " --answers ../none.txt --T 1", "-: unknown argument \"--T\" after --answers ../none.txt"},
    };
    for (const Refusal& c : cases) {
        RunResult run = run_program(c.program, "", "echo old > datax.dat", c.arguments);
        EXPECT_EQ(run.status, 2) << c.program << c.arguments << ": " << run.errors;
        EXPECT_TRUE(run.errors.starts_with(std::string(c.program) + ": ")) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
        expect_refusal_place(c.program, run.errors);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.console, "") << c.arguments;
        EXPECT_EQ(files_left(run), "datax.dat") << c.arguments;
        EXPECT_EQ(read_file(run.folder / "datax.dat"), "old\n") << c.arguments;
    }
}

// "--check" reads and refuses the answers exactly as a run does, by name or from a file,
// and ends before the first file: status 0 for answers a run takes, the run's own
// refusal line for those it refuses, and either way nothing on the console and no file
// touched.
TEST(WaysIn, CheckReadsAndRefusesTheAnswersAsARunAndTouchesNothing)
{
    for (const char* program : SUITE_PROGRAMS) {
        RunResult typed = run_program(program, example_answers(program));
        ASSERT_EQ(typed.status, 0) << program << typed.errors;
        const std::string named = named_arguments(recorded_answers(read_file(typed.folder / "run.json")));
        for (const std::string& arguments : {"--check" + named, std::string("--check --answers ../answers.txt")}) {
            RunResult checked = run_program(program, "", answers_file_setup(example_answers(program)), arguments);
            EXPECT_EQ(checked.status, 0) << program << " " << arguments << ": " << checked.errors;
            EXPECT_EQ(checked.console, "") << program << " " << arguments;
            EXPECT_EQ(checked.errors, "") << program << " " << arguments;
            EXPECT_EQ(files_left(checked), "") << program << " " << arguments;
        }
    }
    struct Checked {
        const char* program;
        std::string arguments; // after --check
        int status;
    };
    const Checked cases[] = {
        // A program's own range: markovlimit refuses a negative initial size, outbreakpath takes it.
        {"markovlimit", " --rate 1 --law 0.25,0.5,0.25 --T 2 --N0 -1 --S 10 --seed 1", 2},
        {"outbreakpath", " --K 200 --birth_rate 2 --death_rate 1 --N0 -1 --seed 1", 0},
        {"markovlimit", " --rate 0 --law 0.25,0.5,0.25 --T 2 --N0 1 --S 10 --seed 1", 2},
        // A rate no jump needs: nothing happens before T = 0.
        {"markovlimit", " --rate 0 --law 0.25,0.5,0.25 --T 0 --N0 1 --S 10 --seed 1", 0},
        {"gainlosspath", " --birth_rate nan --death_rate 1 --T 1 --N0 1 --seed 1", 2},
        {"broodpath", " --a 1 --law 0.1,0.2,x,0.3 --T 1 --N0 1 --seed 1", 2},
        {"outbreakfate", " --birth_rate 0 --death_rate 0 --N0 1 --N 10 --S 10 --seed 1", 2},
        {"yulepath", " --birth_rate 1 --T 1 --N0 1", 2},
        {"yulepath", " --answers ../none.txt", 2},
    };
    for (const Checked& c : cases) {
        RunResult checked = run_program(c.program, "", "echo old > datax.dat", "--check" + c.arguments);
        EXPECT_EQ(checked.status, c.status) << c.program << c.arguments << ": " << checked.errors;
        EXPECT_EQ(checked.console, "") << c.program << c.arguments;
        EXPECT_EQ(files_left(checked), "datax.dat") << c.program << c.arguments;
        EXPECT_EQ(read_file(checked.folder / "datax.dat"), "old\n") << c.program << c.arguments;
        if (c.status == 0) {
            EXPECT_EQ(checked.errors, "") << c.program << c.arguments;
            continue;
        }
        // The very line the run itself refuses them with.
        RunResult run = run_program(c.program, "", "", c.arguments);
        EXPECT_EQ(run.status, 2) << c.program << c.arguments;
        EXPECT_EQ(checked.errors, run.errors) << c.program << c.arguments;
        expect_refusal_place(c.program, checked.errors);
        EXPECT_EQ(std::count(checked.errors.begin(), checked.errors.end(), '\n'), 1) << checked.errors;
    }
    for (const char* arguments : {"--check", "--check 5", "--check < /dev/null"}) {
        RunResult refused = run_program("yulepath", "1 1 1 1", "", arguments);
        EXPECT_EQ(refused.status, 2) << arguments;
        EXPECT_NE(refused.errors.find("yulepath: -: --check needs the answers after it"), std::string::npos)
            << arguments << ": " << refused.errors;
        EXPECT_EQ(files_left(refused), "") << arguments;
    }
}

struct Refusal {
    const char* program;
    std::string setup; // after "ulimit -t 5", which ends a reader that reads without end
    std::string arguments;
    std::string message;
};

// What stands where answers are read is outside input: a file of answers must be a
// regular file of a size answers can have (never waited on, never read without end), and
// no item holds a NUL or a blank, however it is given. Each is refused before anything
// runs, in one line.
//
// Each case refused with status 2 and its one line, having written nothing.
void expect_refused_at_once(std::initializer_list<Refusal> cases)
{
    for (const Refusal& c : cases) {
        RunResult run = run_program(c.program, "", "ulimit -t 5; " + (c.setup.empty() ? ":" : c.setup), c.arguments);
        EXPECT_EQ(run.status, 2) << c.setup << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind(std::string(c.program) + ": " + c.message, 0), 0u) << c.arguments << ": " << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        // A typed dialogue shows its first prompt.
        EXPECT_EQ(run.console, c.arguments.empty() ? " Birth rate (any positive real number) = " : "") << c.arguments;
        EXPECT_EQ(files_left(run), "") << c.arguments;
    }
}

// An answers file or standard input that is a device or a named pipe is refused at once,
// never read without end nor waited on.
TEST(WaysIn, AnswersFromADeviceOrAPipeAreRefusedAtOnce)
{
    // A writer that opens the FIFO after 10 s lets a reader that waited on it go on.
    const std::string fifo = "mkfifo ../fifo; { sleep 10; timeout 5 sh -c ': > ../fifo'; } > /dev/null 2>&1 & :";
    expect_refused_at_once({
        {"yulepath", "", " --answers /dev/zero", "-: cannot read the answers from /dev/zero: it is not a regular file"},
        {"yulepath", fifo, " --answers ../fifo", "-: cannot read the answers from ../fifo: it is not a regular file"},
        {"yulepath", "ln -sf /dev/zero ../answers", "",
         "birth_rate: cannot read Birth rate: expected a number, found \"????????"},
    });
}

// A folder, a file too large, a NUL or a blank inside an item.
TEST(WaysIn, AnswersThatNoDialogueHasAreRefusedAtOnce)
{
    expect_refused_at_once({
        {"yulepath", "mkdir ../folder", " --answers ../folder",
         "-: cannot read the answers from ../folder: it is not a regular file"},
        {"yulepath", "head -c 2000000 /dev/zero | tr '\\0' ' ' > ../big.txt", " --answers ../big.txt",
         "-: cannot read the answers from ../big.txt: it is larger than 1048576 bytes"},
        {"yulepath", "printf '1 1 1 1\\0junk\\n' > ../nul.txt", " --answers ../nul.txt",
         "seed: cannot read Random number seed: expected an integer, found \"1?junk\""},
        {"yulepath", "", " --birth_rate ' 1' --T 1 --N0 1 --seed 1",
         "birth_rate: cannot read Birth rate: expected a number, found \" 1\""},
        {"yulepath", "", " --birth_rate 1 --T 1 --N0 1 --seed '7\n'",
         "seed: cannot read Random number seed: expected an integer, found \"7?\""},
        {"markovpath", "", " --rate 1 --law '0.25, 0.5, 0.25' --T 1 --N0 1 --seed 1",
         "law[1]: cannot read p(2): expected a number, found \" 0.5\""},
    });
}

} // namespace
