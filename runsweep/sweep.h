#pragma once
// The parts of runsweep that read and compute: a program's answers as its --help lists
// them, the plan and its expansion into runs, the shell command of one run, and the
// headline values read from a finished run's files. The process handling lives in
// main.cpp.

#include <cstdint>
#include <string>
#include <vector>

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

// Reads the "Answers, in the order asked:" section of a program's --help. Returns the
// items in the order the program reads them, or none when the text has no such section
// or a kind it does not know.
std::vector<AnswerItem> answers_from_help(const std::string& help);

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

// One line of shell that makes run `name` complete in itself: it runs `program` (a path)
// on `answers` in a temporary folder of `outdir` (a path) and renames the folder to
// `name` on success, or to failed/`name` with its status in status.txt.
std::string run_command(const std::string& outdir, const std::string& program, const std::string& name,
                        const std::string& answers);
