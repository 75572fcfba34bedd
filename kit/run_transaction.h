#pragma once
// The run's files as one transaction on the current folder. A run completes or leaves
// the folder as it was. Every file is written under a hidden temporary name beside its
// own ("datax.dat" as ".datax.dat.run-PID") and all of them take their own names only
// when the run ends well (end_run), the report last; until the last has, each file they
// replace keeps a hidden second name (".datax.dat.kept-PID"), so that when one cannot take
// its name the others are put back as they were. A run that fails or is interrupted
// removes its temporary files and leaves every earlier file untouched. A name that is a
// symbolic link is written through it; a name that is not a regular file (a device, a
// pipe) is written directly. While a run writes its files it holds an exclusive lock on
// its folder, so that two runs never mix their files. A file that cannot be created ends
// the run with one line on standard error naming it, exit status 1.

#include "data_file.h"
#include "program_table.h"

// Makes the run a check of its answers alone ("--check"): the answers are read and
// refused as in any run, and where the run would create its first file it ends instead,
// with status 0, having written nothing on the console and touched no file.
void check_answers_only();

// Names a file the run will write. open_report checks every name given before it creates
// the first file, so that a name that cannot be written ends the run before the
// simulation, not after it; start_program names the program's files.
void expect_run_file(const char* name);

// Creates (or, at the end of the run, replaces) a result file in the current directory.
DataFile open_file(const char* name);
inline DataFile open_file(const ResultFile& file)
{
    return open_file(file.name);
}

// Creates the run report "datax.dat" and writes the program's title line, its subtitle
// line where it has one, and a blank line.
DataFile open_report(const Program& program);

// The last step of every run: the console output still buffered must reach its
// destination, and every file of the run takes its own name, the report last. Returns the
// exit status 0, or ends the run if anything could not be written.
int end_run();
