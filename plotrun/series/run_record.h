#pragma once
// A run's own record, run.json, which the programs write with their files: the exact
// answers by key, as the program used them, and the files that run wrote.

#include <string>
#include <vector>

#include "problem.h"

namespace plot {

struct RecordAnswer {
    std::string key;
    double value = 0.0;       // a single answer's value as used ("inf" read as infinity)
    std::vector<double> law;  // a law's probabilities p(0)..p(4) as used, p(4) what remains
};

struct RunRecord {
    std::string program;
    std::string version;
    std::vector<RecordAnswer> answers; // in the order asked
    std::vector<std::string> files;    // the files this run wrote, in order
    std::vector<std::string> notes;    // what the run wrote on standard error

    const RecordAnswer* answer(const std::string& key) const;
};

// Reads run.json; every fault is named "run.json: ...".
Problem read_record(const std::string& text, RunRecord& record);

} // namespace plot
