#pragma once
// What the pictures know of a run: which program wrote it (its record run.json, or the
// title of its report "datax.dat", as the catalogue gives the titles), and its answers by key, taken exactly from the
// record, from an answers.txt, or rounded from the report.

#include <map>
#include <string>
#include <vector>

#include "description.h"
#include "problem.h"
#include "run_record.h"
#include "theory/branching.h"

namespace plot {

// The programs as their descriptions give them.
using namespace suite;

// One "label = value" of the report.
struct ReportValue {
    std::string label;
    double value;
    int line;
};

// Where the answers come from, which the legends name.
enum class AnswerSource { report, answers_file, record };

struct Run {
    const ProgramDescription* program = nullptr;
    std::vector<ReportValue> report;                // every labelled number of the report
    std::map<std::string, double> values;           // each answer but a law, by key
    std::map<std::string, theory::BranchingLaw> laws; // each law by key: p(0)..p(4), p(4) what remains
    AnswerSource source = AnswerSource::report;

    // An answer by key; 0 for a key the program does not ask (the tests of a rule ask
    // `has` first where a program may lack it).
    double value(const std::string& key) const;
    bool has(const std::string& key) const;
    theory::BranchingLaw law(const std::string& key = "law") const;
    // A number of the report that is no answer ("Samples not extinct"), or `missing`.
    double report_value(const std::string& label, double missing = 0.0) const;
    bool exact() const { return source != AnswerSource::report; }
};

// The name of the program of `catalogue` whose report title opens `text`, or "" for
// none of them.
std::string report_program(const std::string& text, const Catalogue& catalogue);

// Reads the report's text: every "label = number" of its lines (a line may hold several,
// as the offspring law's "p(0)=0.250 p(1)=..."), which must give every answer of
// `program`.
Problem read_report(const std::string& text, const ProgramDescription& program, Run& run);

// Replaces the report's rounded answers by the exact ones of an "answers.txt" (the
// whitespace-separated answers as handed to the program), after checking that they are
// the answers of this run: as many as the program asks, numbers, and each within the
// report's rounding of the value the report shows.
Problem take_answers(const std::string& text, Run& run);

// Replaces them by the record's values, which are the program's own.
Problem take_record(const RunRecord& record, Run& run);

} // namespace plot
