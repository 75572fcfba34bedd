// The note on an offspring law for the page, before a run: the kit's own code says
// whether the entries typed make a probability law and, when they do not, what the
// sampler will draw, in the words the program writes when it runs with them.
//
//   weblaw LETTER ENTRY ENTRY ENTRY ENTRY
//
// The four entries are p(0) to p(3) as the program uses them (a Markov law's p(1) given
// as 0), each read as the dialogue reads a law's entry. The note, if any, goes to standard
// error; the exit status is 0 for a probability law, 3 for another, 2 for entries that
// cannot be read.

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "offspring.h"

int main(int argc, char** argv)
{
    if (argc != 2 + MAX_OFFSPRING || argv[1][0] == '\0' || argv[1][1] != '\0') {
        std::fprintf(stderr, "weblaw: usage: weblaw LETTER P0 P1 P2 P3\n");
        return 2;
    }
    OffspringLaw law{};
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i) {
        char* end = nullptr;
        errno = 0;
        law.p[i] = std::strtod(argv[2 + i], &end);
        if (end == argv[2 + i] || *end != '\0')
            return 2;
    }
    // p(4) as the dialogue derives it: 1 less each entry, in order.
    double rest = 1.0;
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i)
        rest = rest - law.p[i];
    law.p[MAX_OFFSPRING] = rest;
    tell_unless_probability_law(law, argv[1][0]);
    return is_probability_law(law) ? 0 : 3;
}
