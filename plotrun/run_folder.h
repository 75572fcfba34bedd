#pragma once
// The run folder on disk: its lock, its files read by their fixed names, and gnuplot
// started in it. Every name is taken relative to the folder's descriptor, so nothing is
// ever formed from the folder's own name.

#include <string>

#include "problem.h"

struct Folder {
    int descriptor = -1;
    std::string shown; // how messages name the folder: "" for the current one, else "NAME/"
};

// Opens the folder and takes a shared lock on it, the lock a running program holds
// exclusively while it writes there; a file system that cannot lock goes on without it.
Problem open_folder(const std::string& path, Folder& folder);

// The bytes of `name` in the folder; `missing` is set when there is no such file.
Problem read_folder_file(const Folder& folder, const char* name, std::string& text, bool& missing);

// The gnuplot executable on the PATH, or "" when there is none.
std::string find_gnuplot();

// Runs gnuplot in the folder with `script` on its standard input and the two open
// files `outputs` as its descriptors 3 and 4, and waits for it: true when it exited
// with status 0.
bool run_gnuplot(const std::string& gnuplot, const Folder& folder, const std::string& script, const int outputs[2]);
