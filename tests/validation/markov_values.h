#pragma once
// The parameters of a Markov branching set as the validation moves them: lambda and the
// entered p(0), p(2), p(3) (one at 0 is not moved), p(4) taking up every change.

#include <algorithm>
#include <string>
#include <vector>

#include "markov_laws.h"
#include "validation_support.h"

// `required`: the keys this set must see; the others are seen by another set, `where`.
inline void declare_markov_parameters(Validation& v, const MarkovSet& set, const std::vector<std::string>& required,
                                      const std::string& where)
{
    auto declare = [&](const std::string& key, double value) {
        if (std::find(required.begin(), required.end(), key) != required.end())
            v.parameter(key, value);
        else
            v.parameter_seen_elsewhere(key, value, where);
    };
    declare("lambda", set.lambda);
    declare("p(0)", set.p0);
    declare("p(2)", set.p2);
    if (set.p3 > 0.0)
        declare("p(3)", set.p3);
}

inline std::vector<std::string> markov_keys(const MarkovSet& set)
{
    std::vector<std::string> keys = {"lambda", "p(0)", "p(2)"};
    if (set.p3 > 0.0)
        keys.push_back("p(3)");
    return keys;
}

// The realised law of the values: p(3) as entered when it is not a parameter.
inline theory::BranchingLaw law_of(const Values& x, double p3 = 0.0)
{
    double q3 = x.count("p(3)") ? x.at("p(3)") : p3;
    return theory::grid_branching_law(
        {{x.at("p(0)"), 0.0, x.at("p(2)"), q3, ((1.0 - x.at("p(0)")) - x.at("p(2)")) - q3}});
}

inline double rate_of(const Values& x)
{
    return theory::grid_rate(x.at("lambda"));
}
