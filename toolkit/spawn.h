#pragma once
// Running another program and waiting for it, the one way the tools do it: fork, the
// child's standard streams set up, exec without a shell, wait. No text is ever read by a
// shell, so no name or answer can change what runs.

#include <string>
#include <vector>

struct Spawn {
    std::string program;                 // the path run
    std::vector<std::string> arguments;  // after its name
    int folder = -1;                     // a folder's descriptor to run in, or -1: here
    const std::string* input = nullptr;  // written on its standard input, else /dev/null
    std::string* output = nullptr;       // its standard output, else /dev/null
    bool quiet = false;                  // its standard error to /dev/null, else shared
    std::vector<int> descriptors;        // open files it gets as its descriptors 3, 4, ...
    std::string* errors = nullptr;       // its standard error, taken whole (quiet aside)
};

// Runs `spawn` and waits for it: the exit status, 128+N when signal N ended it, or -1
// when it could not be started (errno says why). A child that stops reading its input
// early does not end the caller with SIGPIPE.
int spawn_and_wait(const Spawn& spawn);

// The folder that holds the running tool, with its "/" ("/usr/bin/").
std::string own_folder();

// The first program `name` on the PATH; "" when there is none that can be run.
std::string find_on_path(const std::string& name);

// The program `name` in the folder that holds the running tool, else the first on the
// PATH; "" when there is none that can be run.
std::string find_program(const std::string& name);
