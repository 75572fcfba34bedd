#pragma once
// The parts of runsweep that read and compute: a program's answers as its --describe
// gives them, the plan and its expansion into runs, and the names of runs. The headline
// values are in headlines.h, the attempts at a run in attempt.h, the job array in
// slurm.h.

#include <cstdint>
#include <string>
#include <vector>

#include "description.h"
#include "headlines.h"

// The largest number of runs one plan may expand to.
constexpr std::int64_t MAX_RUNS = 100000;

enum class ItemKind {
    real,    // read by the program as a real number (double or single precision)
    integer, // read as a 32-bit integer
};

// One item of a program's answers: a plain answer, or one probability of an offspring law.
struct AnswerItem {
    std::string column; // its column in runs.tsv
    ItemKind kind;
    bool seed;    // the last answer, the only one that takes {spread N}
    bool samples; // the number of samples, which the headline shares divide by
};

// The answers of a program as its description gives them: the items of a plan in the
// order the program reads them (an offspring law one item per probability).
std::vector<AnswerItem> answer_items(const suite::ProgramDescription& program);

// The same from the text of its --describe, or none when the text is not such a
// description or holds a kind it does not know.
std::vector<AnswerItem> answers_from_description(const std::string& description);

// Why an item of a plan is refused; empty when it is accepted.
struct ItemValues {
    std::vector<std::string> values; // as handed to the program, in order
    std::string refusal;
};

// The values one item of a plan stands for: a number as written, a list {a,b,c}, a
// decimal range {start:end:step}, an integer range {a..b}, or, for the seed, {spread N}.
// At most `limit` values are formed.
ItemValues expand_item(const std::string& text, const AnswerItem& answer, std::int64_t limit);

struct Plan {
    std::vector<std::vector<std::string>> runs; // every run's answer items, in run order
    std::string refusal; // "line L, item I "TEXT": why" when the plan is refused
};

// The runs of a plan: each line a template of items, blank lines and lines starting with
// "#" left out, expanded to the cartesian product of its items with the last varying
// fastest, templates in file order.
Plan expand_plan(const std::string& text, const std::vector<AnswerItem>& answers, std::int64_t max_runs);

// The folder name of run `number` (from 1) in a sweep of `total` runs: four digits, or
// more when the sweep needs them.
std::string run_name(std::int64_t number, std::int64_t total);

// `text` as one word for the shell, whatever it holds.
std::string shell_quote(const std::string& text);

// Whether `text`, quoted, stays one word on one line: a line end (or any other control
// character) would end a listed command, or a job script's line, inside the quotes for
// a tool that reads one command a line.
bool quotable_on_a_line(const std::string& text);

