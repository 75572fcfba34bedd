#pragma once
// The rules that make a picture: one per kind of result file of a run, and one per
// headline column of a sweep.

#include "run_files.h"
#include "run_report.h"
#include "series.h"
#include "sweep_table.h"

namespace plot {

// The level of every band of sampling error drawn: the samples fall inside it with
// this probability where the theory is right.
constexpr double BAND_LEVEL = 0.99;

// What the exact methods take before a picture goes without them (and says so). The
// exact outbreak is solved over every state (n, M), about N^2 of them.
constexpr int LARGEST_OUTBREAK = 1000;
// The law of a Markov branching size at T by the forward equations costs about
// 400 lambda T steps over its states; past this lambda T a picture would take seconds.
constexpr double LONGEST_SIZE_LAW = 50.0;
constexpr int SIZE_LAW_STATES = 200;
constexpr int LARGEST_BRANCHING_START = 100;

Picture run_picture(const Run& run, const DataTable& table);

Picture sweep_picture(const SweepTable& table, const SweepLayout& layout, std::size_t headline);

} // namespace plot
