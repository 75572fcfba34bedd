#pragma once
// The answers the pictures take, handed back to the program that would have read them:
// it alone knows its own ranges, so a value it refuses is refused here in its words.

#include <string>

#include "problem.h"
#include "run_report.h"
#include "series.h"
#include "sweep_table.h"

namespace plot {

// Refuses the answers of `run`, read from `file`, where its program refuses them. The
// report rounds its reals, so from the report only a refusal of integer answers (shown
// exactly) is taken as the program's last word.
Problem check_run_answers(const Run& run, const std::string& file, const CheckAnswers& check);

// Refuses a sweep where its program refuses the answers of a run that finished (status
// 0); a failed run's answers may well be ones it refused.
Problem check_sweep_answers(const SweepTable& table, const CheckAnswers& check);

} // namespace plot
