// Reading a program's answers from its --describe, and expanding plans into runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "random.h"
#include "run_program.h"
#include "sweep.h"

namespace {

// The status check is an EXPECT, so a failing program is reported here and its text still goes
// back to the caller.
std::string description_of(const std::string& program)
{
    RunResult run = run_program(program, "", "", "--describe");
    EXPECT_EQ(run.status, 0);
    return run.console;
}

// Flattens the answers into one line, so a single comparison covers their order, names, kinds and
// flags. "S:i#" is an integer item with the samples flag set, "seed:i!" an integer item with the
// seed flag set. No answers give "".
std::string columns(const std::vector<AnswerItem>& answers)
{
    std::string joined;
    for (const AnswerItem& answer : answers)
        joined += (joined.empty() ? "" : " ") + answer.column + (answer.kind == ItemKind::integer ? ":i" : ":r") +
                  (answer.seed ? "!" : "") + (answer.samples ? "#" : "");
    return joined;
}

TEST(AnswersFromDescription, ReadsEveryKindAndTheLawsItemByItem)
{
    // Plain answers, single-precision answers, a law with p(1) and two laws without it:
    // each column is named by the answer's key, a law's items by the key and the entry.
    EXPECT_EQ(columns(answers_from_description(description_of("outbreakfate"))),
              "birth_rate:r death_rate:r N0:i N:i S:i# seed:i!");
    EXPECT_EQ(columns(answers_from_description(description_of("lifespanmean"))),
              "a:r law0:r law1:r law2:r law3:r T:r N0:i S:i# seed:i!");
    // The columns go from p0 to p2: the digit is the entry's own number, not its position in the
    // law.
    EXPECT_EQ(columns(answers_from_description(description_of("twolawmean"))),
              "K:i rate:r p0:r p2:r p3:r q0:r q2:r q3:r T:r N0:i S:i# seed:i!");
}

TEST(AnswersFromDescription, RefusesATextItCannotRead)
{
    std::string description = description_of("yulepath");
    // The whole text must read as four answers first; otherwise the empty results below could come
    // from the text itself and not from the damage done to it.
    ASSERT_EQ(answers_from_description(description).size(), 4u);
    std::string unknown = description;
    // 9 is the length of "integer" with its two quotes. Only the first answer's kind is spoilt,
    // yet the result must be empty: one unreadable answer refuses them all.
    unknown.replace(unknown.find("\"integer\""), 9, "\"colour\"");
    std::string cut = description.substr(0, description.size() / 2);
    for (const std::string& text : {std::string("yulepath: no answers here\n"), unknown, cut,
                                    std::string("{\"answers\": []}"), description + "}"})
        EXPECT_TRUE(answers_from_description(text).empty()) << text;
}

// The third field is the seed flag. It is what lets SEED take {spread N}, which INTEGER refuses.
const AnswerItem REAL{"rate", ItemKind::real, false, false};
const AnswerItem INTEGER{"size", ItemKind::integer, false, false};
const AnswerItem SEED{"seed", ItemKind::integer, true, false};

// The expected values are texts, not numbers, because the spelling is part of the result: "0.001"
// would not pass for "1e-3".
struct ItemCase {
    const char* text;
    const AnswerItem* answer;
    std::vector<std::string> values;
};

TEST(ExpandItem, NumbersListsAndRanges)
{
    // Numbers in a list keep their spelling ("1e-3", "7."), while the values of a range are
    // computed and written anew: {1e-3:3e-3:1e-3} starts at "0.001", and {0.5:3.0:0.25} ends at
    // "3". A range whose start is its end holds that one value, whatever the step.
    const ItemCase cases[] = {
        {"2.50", &REAL, {"2.50"}}, // a number goes to the program as written
        {"-3", &INTEGER, {"-3"}},
        {"{1,2,5}", &INTEGER, {"1", "2", "5"}},
        {"{0.5,1e-3,7.}", &REAL, {"0.5", "1e-3", "7."}},
        // Decimal steps hit the end exactly where binary floating point would miss it
        // (0.1 + 2 * 0.1 is above 0.3 in doubles).
        {"{0.1:0.3:0.1}", &REAL, {"0.1", "0.2", "0.3"}},
        {"{0.5:3.0:0.25}", &REAL,
         {"0.5", "0.75", "1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "3"}},
        {"{0:1:0.3}", &REAL, {"0", "0.3", "0.6", "0.9"}}, // the end is not hit
        {"{3:1:-0.75}", &REAL, {"3", "2.25", "1.5"}},
        {"{-0.2:0.2:0.1}", &REAL, {"-0.2", "-0.1", "0", "0.1", "0.2"}},
        {"{1e-3:3e-3:1e-3}", &REAL, {"0.001", "0.002", "0.003"}},
        {"{2:2:5}", &REAL, {"2"}},
        {"{10:30:10}", &INTEGER, {"10", "20", "30"}},
        {"{-2..2}", &INTEGER, {"-2", "-1", "0", "1", "2"}},
        {"{1..3}", &REAL, {"1", "2", "3"}},
    };
    for (const ItemCase& c : cases) {
        ItemValues item = expand_item(c.text, *c.answer, MAX_RUNS);
        EXPECT_EQ(item.refusal, "") << c.text;
        EXPECT_EQ(item.values, c.values) << c.text;
    }
}

TEST(ExpandItem, SpreadSeedsAreTheKitsFamily)
{
    // The family counts from 1: values[0] is spread_seed(1) and values[3] is spread_seed(4).
    ItemValues item = expand_item("{spread 4}", SEED, MAX_RUNS);
    ASSERT_EQ(item.values.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(item.values[static_cast<std::size_t>(i)], std::to_string(spread_seed(i + 1)));
    EXPECT_EQ(expand_item("{spread4}", SEED, MAX_RUNS).values, item.values);
}

TEST(ExpandItem, RefusesWhatIsNoNumberListRangeOrSpread)
{
    // "1,5" shows that a decimal comma is not read, and "nan" that a word strtod would take is no
    // number here. {5..1} does not count down; that needs a negative step, as in {3:1:-0.75}.
    // {0:1:1e-9} would come to a thousand million and one values.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "neither a number nor a list, range or spread"},
        {"1,5", "neither a number nor a list, range or spread"},
        {"nan", "neither a number nor a list, range or spread"},
        {"{}", "an empty list"},
        {"{1,,2}", "\"\" is not a number"},
        {"{1,x}", "\"x\" is not a number"},
        {"{1:2}", "a range is written {start:end:step}"},
        {"{1:2:0}", "step must not be 0"},
        {"{1:0:0.5}", "wrong sign"},
        {"{0:1:-0.5}", "wrong sign"},
        {"{5..1}", "an empty range"},
        {"{1.5..3}", "two integers"},
        {"{0:1:1e-9}", "more than 100000 values"},
    };
    for (const auto& [text, reason] : cases) {
        ItemValues item = expand_item(text, REAL, MAX_RUNS);
        EXPECT_NE(item.refusal.find(reason), std::string::npos) << text << ": " << item.refusal;
        // A refused item hands back no values, not even the good ones before the fault, such as
        // the 1 of {1,x}.
        EXPECT_TRUE(item.values.empty()) << text;
    }
}

TEST(ExpandItem, IntegerAnswersTakeIntegersOnly)
{
    // The spelling decides, not the value: "10.0" and "1e5" are whole numbers and still refused.
    // 2147483648 is 2^31, one above the largest signed 32-bit integer.
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "non-integer"},  {"10.0", "non-integer"},          {"1e5", "non-integer"},
        {"{1,2.5}", "non-integer"}, {"{1:2:0.5}", "non-integer"}, {"2147483648", "beyond 32 bits"},
        {"{spread 3}", "only the last answer is the seed"},
    };
    for (const auto& [text, reason] : cases)
        EXPECT_NE(expand_item(text, INTEGER, MAX_RUNS).refusal.find(reason), std::string::npos) << text;
    // A spread of no seeds would leave its line without a single run, so it is refused even for
    // the seed.
    EXPECT_EQ(expand_item("{spread 0}", SEED, MAX_RUNS).refusal, "an empty spread: {spread 0}");
}

const std::vector<AnswerItem> THREE{REAL, INTEGER, SEED};

TEST(ExpandPlan, CartesianProductLastItemFastestTemplatesInOrder)
{
    // The comment and the blank line are skipped, and blanks or tabs separate items, but the blank
    // inside "{1, 2}" does not split that item. The first line gives 2 * 2 * 1 = 4 runs and the
    // second 1 * 2 * 1 = 2.
    Plan plan = expand_plan("# rate size seed\n{1,2} {5..6} 7\n\n  3 {1, 2}\t9  \n", THREE, MAX_RUNS);
    ASSERT_EQ(plan.refusal, "");
    const std::vector<std::vector<std::string>> runs = {
        {"1", "5", "7"}, {"1", "6", "7"}, {"2", "5", "7"}, {"2", "6", "7"}, {"3", "1", "9"}, {"3", "2", "9"},
    };
    EXPECT_EQ(plan.runs, runs);
}

TEST(ExpandPlan, RefusalsNameTheLineAndItem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 2 3\n1 x 3\n", "line 2, item 2 \"x\": neither a number"},
        {"1 2 3\n\n1 2\n", "line 3, item 3: missing: the program reads 3 answers, this line gives 2 (item 3 is seed)"},
        {"1 2 3 4\n", "line 1, item 4 \"4\": one item too many"},
        {"1 {2,3 4\n", "line 1: a \"{\" is not closed"},
        {"# only a comment\n\n", "the plan holds no line of answers"},
        {"1 2 {1..60}\n{1..3} 2 {1..15}\n", "line 2, item 3 \"{1..15}\": the plan comes to more than 100 runs"},
    };
    for (const auto& [text, refusal] : cases) {
        Plan plan = expand_plan(text, THREE, 100);
        EXPECT_NE(plan.refusal.find(refusal), std::string::npos) << text << ": " << plan.refusal;
    }
    // The limit itself is allowed: 10 * 10 * 1 = 100 runs.
    EXPECT_EQ(expand_plan("{1..10} {1..10} 1\n", THREE, 100).runs.size(), 100u);
}

TEST(RunNames, FourDigitsOrAsManyAsTheSweepNeeds)
{
    // The width comes from the number of runs in the sweep, not from the run's own number, so all
    // names of a sweep have the same length and sort in run order. Run 7 gets four digits among 12
    // runs and five among 10000.
    EXPECT_EQ(run_name(7, 12), "0007");
    EXPECT_EQ(run_name(9999, 9999), "9999");
    EXPECT_EQ(run_name(7, 10000), "00007");
    EXPECT_EQ(run_name(100000, 100000), "100000");
}

TEST(Shortest, FewestDigitsThatReadBack)
{
    EXPECT_EQ(shortest(0.1), "0.1");
    EXPECT_EQ(shortest(6.0), "6");
    // This sum is not the double nearest to 0.3, so "0.3" would read back as another number; it
    // takes 17 digits to tell them apart.
    EXPECT_EQ(shortest(0.1 + 0.2), "0.30000000000000004");
    // Compared for exact equality, since a value that reads back only nearly the same has lost
    // digits. 5e-324 is the smallest positive double.
    for (double value : {1.0 / 3.0, 2.0 / 3.0 * 1e-300, 123456.789, 5e-324})
        EXPECT_EQ(std::strtod(shortest(value).c_str(), nullptr), value) << shortest(value);
}

TEST(ShellQuote, NoTextChangesWhatRuns)
{
    const std::string texts[] = {"plain", "it's", "$HOME `id` $(id) \\ \" ; & | *", "new\nline", ""};
    for (const std::string& text : texts) {
        // printf '%s' prints its argument without reading escapes or adding a line end, so the
        // output is exactly what the shell made of the quoted text.
        FILE* shell = popen(("printf '%s' " + shell_quote(text)).c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string output;
        // c is an int so that EOF stays distinct from every byte value.
        for (int c; (c = std::fgetc(shell)) != EOF;)
            output += static_cast<char>(c);
        EXPECT_EQ(pclose(shell), 0);
        EXPECT_EQ(output, text);
    }
}

} // namespace
