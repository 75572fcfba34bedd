#pragma once
// Answers for which a simulation is undefined are refused after the dialogue and before
// any file is opened, with one line naming the answer and its valid range (exit status
// 2); a run that leaves the range it can hold stops the same way.

#include <cstdint>

#include "failure.h"

// Ends the run, before any file is opened, when an answer lies outside the range for
// which the simulation is defined; the message names the answer and its valid range.
void refuse_unless(bool acceptable, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The two refusals most answers share: a negative size has no meaning (and its
// waiting times would run backwards); a rate that a jump carried out needs (`needed`)
// must be a positive finite number, while a rate no jump uses is left alone.
void refuse_negative_size(const char* name, std::int32_t size);
void refuse_unless_positive_rate(const char* name, double rate, bool needed);

// The size after a jump of `change`; a size beyond the 32-bit range ends the run.
std::int32_t grow_size(std::int32_t size, std::int32_t change);
