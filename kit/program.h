#pragma once
// A program's start: its command line read against its table ("program_table.h").

#include "program_table.h"

// Reads the command line. With no argument the dialogue reads standard input; with
// "--answers FILE" it reads FILE, and with "--KEY VALUE" for every answer it takes the
// values given, both without prompts. "--check" before either reads and refuses the
// answers alike and ends with status 0 where the run's first file would be created,
// nothing written on the console and no file touched. "-h" or "--help" writes the usage on standard
// output, "--version" the version and "--describe" the description as JSON, and end the
// program with status 0. Anything else (an unknown, repeated or missing key among them)
// is refused with one line on standard error naming it, exit status 2. No file is
// touched in any of these cases.
void start_program(const Program& program, int argc, char** argv);
