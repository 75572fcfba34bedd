#pragma once
// The offspring laws the Markov branching validation runs over, entered as the programs
// ask for them (p(0), p(2), p(3); p(1) = 0, p(4) what is left), and the process as the
// programs realise them: the sampler's law on the uniform grid (grid_branching_law)
// and the lifetime rate that gives the grid's mean waiting time (grid_rate).

#include <cstdio>
#include <string>

#include "theory/branching.h"
#include "theory/uniform_grid.h"

using theory::BranchingLaw;
using theory::grid_branching_law;
using theory::grid_rate;

struct MarkovSet {
    const char* name;
    double lambda;
    double p0, p2, p3;
    double T;
    int N0;
};

// The law as entered, p(4) formed as the dialogue forms it.
inline BranchingLaw entered_law(const MarkovSet& set)
{
    return {{set.p0, 0.0, set.p2, set.p3, ((1.0 - set.p0) - set.p2) - set.p3}};
}

inline BranchingLaw realised_law(const MarkovSet& set)
{
    return grid_branching_law(entered_law(set));
}

inline double realised_rate(const MarkovSet& set)
{
    return grid_rate(set.lambda);
}

// "lambda p(0) p(2) p(3) " as the dialogue takes them.
inline std::string law_answers(const MarkovSet& set)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g ", set.lambda, set.p0, set.p2, set.p3);
    return text;
}

// The size limit of markovdieout and its bound: n(t) e^(-a t), a = (m - 1) lambda, is a
// (super)martingale, so by Doob's inequality a sample reaches L by T with probability at
// most N0 e^(max(a, 0) T) / L.
constexpr int MARKOV_SIZE_LIMIT = 10000000;
