#pragma once
// The console dialogue: prompts, answers and their echoes, and the console items of a
// run. An answer that cannot be read ends the run with one line on standard error and
// exit status 2, before any file is touched. The run's files are in "run_transaction.h".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "program_table.h"

// Writes the prompt, reads one answer (a whitespace-separated item, read whole: a real,
// a single-precision real or an integer), writes the echo ("\n", or "\t" between the
// answers of an offspring law). An answer that cannot be read ends the run naming the
// prompt's value and the item found.
double ask_real(const Prompt& prompt);
float ask_single(const Prompt& prompt);
std::int32_t ask_integer(const Prompt& prompt);
// Item `item` of the offspring law `law`, one probability, asked with its name ("p(2)=")
// and echoed with "\t".
double ask_law_entry(const Prompt& law, int item);

// The last answer of every dialogue, echoed with "\n\n". It ends the dialogue: in a file
// given by --answers no item may follow it.
std::int32_t ask_seed();

// The dialogue's items from `file` (named `name` in messages) instead of standard input,
// or the values given by name, already in the dialogue's order. Either way the dialogue
// writes nothing on the console; the items are read and refused as typed ones are.
void answers_from_file(std::FILE* file, const char* name);
void answers_by_name(std::span<const char* const> items);

// One formatted write to the console.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The console item of one sample, "%8d:%7d" of its number and the size it recorded.
void say_sample(std::int32_t sample, std::int32_t size);
