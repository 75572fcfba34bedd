// spreadseeds: prints the first N seeds of the kit's family of well-separated seeds, one
// per line, for scripts that run a program over many seeds:
//     for seed in $(spreadseeds 50); do ...; done

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dialogue.h"
#include "failure.h"
#include "random.h"
#include "run_transaction.h"

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace {

constexpr const char* USAGE =
    "spreadseeds: the first N seeds of the suite's family of well-separated seeds.\n"
    "\n"
    "Usage: spreadseeds N\n"
    "  or:  spreadseeds --help | --version\n"
    "\n"
    "  N        print the first N seeds, one per line (0 <= N < 2^31)\n"
    "\n"
    "Small consecutive seeds make poor families of runs: their first draws are nearly\n"
    "equal. The spread seeds are not: the i-th depends on i alone (the first ten of twenty\n"
    "are the ten) and they are distinct modulo 2^31. To run a program over many seeds:\n"
    "    for seed in $(spreadseeds 20); do ...; done\n"
    "\n"
    "Exit status: 0 the seeds were printed; 1 standard output could not be written; 2 a\n"
    "wrong argument.\n";

} // namespace

int main(int argc, char** argv)
{
    // The two options count only as the sole argument: "--help 5" makes argc 3 and ends in the
    // usage refusal below. They must be matched before the number is parsed, since neither is a
    // number.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        say("%s", USAGE);
        return end_run();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        say("spreadseeds (population processes) %s\n", SUITE_VERSION);
        return end_run();
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would refuse a good N.
    errno = 0;
    long long count = argc == 2 ? std::strtoll(argv[1], &end, 10) : -1;
    // argc is tested first because end is still null unless there was exactly one argument. An
    // empty argument needs its own test: strtoll would give 0 with end at the terminator, passing
    // as N = 0. For "12x" end stops at the x.
    if (argc != 2 || *argv[1] == '\0' || *end != '\0' || errno == ERANGE || count < 0 || count > INT32_MAX)
        fail(EXIT_BAD_ANSWER,
             "spreadseeds: usage: spreadseeds N | --help | --version, with N from 0 to %d", INT32_MAX);
    // The counter is wider than the seed index so that ++i cannot overflow after i = INT32_MAX; N
    // = 0 prints nothing.
    for (long long i = 1; i <= count; ++i)
        say("%d\n", static_cast<int>(spread_seed(static_cast<std::int32_t>(i))));
    return end_run();
}
