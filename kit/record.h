#pragma once
// The run record, "run.json": what a run that ended well was given and what it wrote.
// The dialogue notes every answer as it is read: the item exactly as it stood and the
// value the program took from it. When the run ends well, the record is written as one
// more file of the run, before the files take their names: the program and its version,
// every answer with its key and prompt, the seed, the files the run wrote with their
// sizes, and the notes told on standard error. No clock time and no host name, so the
// same answers give the same bytes.

#include <cstdint>
#include <span>

struct DataFile;
struct Prompt;

void record_program(const char* name, const char* version);

// One answer read from its item.
void record_real(const Prompt& prompt, const char* item, double value);
void record_single(const Prompt& prompt, const char* item, float value);
void record_integer(const Prompt& prompt, const char* item, std::int32_t value);
// One probability of the offspring law asked by `law`, and then the whole law as the
// program uses it (p(0) to p(4), p(1) 0 where it is not asked and p(4) what remains).
void record_law_entry(const Prompt& law, const char* item, double value);
void record_law(const Prompt& law, const double* p, int count);

// Whether the dialogue has come to its end (the seed): only such a run has a record.
bool record_complete();

// A file the run wrote and its size in bytes.
struct RecordedFile {
    const char* name;
    long long bytes;
};

// Writes the whole record into `file`.
void write_run_record(DataFile& file, std::span<const RecordedFile> files);
