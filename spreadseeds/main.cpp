// spreadseeds: prints the first N seeds of the kit's family of well-separated seeds, one
// per line, for scripts that run a program over many seeds:
//     for seed in $(spreadseeds 50); do ...; done

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "dialogue.h"
#include "failure.h"
#include "random.h"
#include "run_transaction.h"

int main(int argc, char** argv)
{
    char* end = nullptr;
    errno = 0;
    long long count = argc == 2 ? std::strtoll(argv[1], &end, 10) : -1;
    if (argc != 2 || *argv[1] == '\0' || *end != '\0' || errno == ERANGE || count < 0 || count > INT32_MAX)
        fail(EXIT_BAD_ANSWER, "usage: spreadseeds N, with N from 0 to %d: prints the first N spread seeds",
             INT32_MAX);
    for (long long i = 1; i <= count; ++i)
        say("%d\n", static_cast<int>(spread_seed(static_cast<std::int32_t>(i))));
    return end_run();
}
