#pragma once
// What a program says about itself: its name, what it simulates, the answers of its
// dialogue in order and the files it writes. The dialogue asks from these prompts and
// "--help" is written from them, so the two cannot drift apart; the sweep tool reads
// the number and kinds of a program's answers from the same table.

#include <cstdint>
#include <span>

enum class AnswerKind {
    real,             // a double-precision real
    single,           // a single-precision real
    integer,          // a 32-bit integer
    law_without_p1,   // p(0), p(2), p(3): three reals, p(1) fixed at 0
    law_with_p1,      // p(0) to p(3): four reals
};

struct Prompt {
    const char* text;  // as written on the console; for a law, what the law is for
    AnswerKind kind;
    char letter;       // a law's letter: its prompts are "p(0)=" and so on
};

struct Program {
    const char* name;
    const char* summary;                    // one line: what it simulates
    std::span<const Prompt* const> answers; // in the order asked, the seed last
    std::span<const char* const> files;     // in the order written, "datax.dat" first
    bool console_items;                     // writes an item per sample to the console
};

// The seed, the last answer of every dialogue, and the number of samples of the
// many-sample programs.
inline constexpr Prompt SEED_PROMPT{" Random number seed (any integer) = ", AnswerKind::integer, '\0'};
inline constexpr Prompt SAMPLES_PROMPT{" Samples = ", AnswerKind::integer, '\0'};

// Reads the command line: with no argument the run goes on; "--help" writes the usage
// on standard output and "--version" the version, and end the program with status 0;
// anything else writes the usage on standard error and ends it with status 2. No file
// is touched in any of these cases.
void start_program(const Program& program, int argc, char** argv);

// The files of the program that started, for the checks made before its first file;
// none before start_program.
std::span<const char* const> program_files();
