/*
 * Ties each simulation program, by name, to the theory its pictures are drawn against, and each
 * headline column of a sweep to the theoretical value that belongs to it. Both ties are constant
 * tables searched from the top by exact text, so the first match wins and a repeated key further
 * down would never be reached. A program or column without a row is no error: the lookups answer
 * with an empty model or with Theory::none. Nothing here changes after start-up, so the lookups
 * can be called in any order.
 */
#include "models.h"

namespace plot {

namespace {

// outbreakfate's rates are the epidemic's: b infects, d removes.
constexpr AnswerWords OUTBREAK_NAMES[] = {
    {"birth_rate", "b", "infection rate b"},
    {"death_rate", "d", "death rate d"},
    {"N0", "n_0", "initially infected n_0"},
};

// Shared by markovmean and markovlimit, so both word the same formula alike. With N_0 = 10, m =
// 1.5, λ = 1 and T = 2 it gives 10e, about 27.2; with m = 1 the exponent is 0 and the mean stays
// N_0.
constexpr const char* BRANCHING_MEAN = "exact mean size N_0 e^{(m-1)λT}";

// A row sets only the members its program has theory or wording for; the others keep their
// defaults. Designated initialisers must follow the order in which Model declares its members, or
// the row does not compile.
const Model MODELS[] = {
    {.program = "yulepath", .what = "a path of the simple birth process", .expected = pure_birth_expected},
    {.program = "gainlosspath", .what = "a path of the linear birth–death process", .expected = birth_death_expected},
    {.program = "logisticpath",
     .what = "a path of the birth process with carrying capacity",
     .expected = logistic_expected},
    {.program = "outbreakpath",
     .what = "a path of the density-dependent epidemic",
     .no_expected = "no expected path: the theory has only the epidemic's ending (outbreakfate)"},
    {.program = "gainlossdieout",
     .what = "extinction times of the linear birth–death process",
     .ending = birth_death_ending,
     .headline = birth_death_dieout_headline},
    {.program = "outbreakfate",
     .what = "epidemic or extinction of the density-dependent process",
     .ending = outbreak_ending,
     .headline = outbreak_headline,
     .names = OUTBREAK_NAMES},
    {.program = "markovpath", .what = "a path of the Markov branching process", .expected = branching_expected},
    {.program = "markovmean",
     .what = "the mean size of the Markov branching process",
     .expected = branching_expected,
     .headline = branching_at_T_headline,
     .mean_at_T = BRANCHING_MEAN},
    {.program = "markovdieout",
     .what = "extinction times of the Markov branching process",
     .ending = branching_ending,
     .headline = branching_dieout_headline},
    {.program = "markovlimit",
     .what = "the size at T of the Markov branching process",
     .bins = branching_size_bins,
     .headline = branching_at_T_headline,
     .mean_at_T = BRANCHING_MEAN},
    // Its own picture draws the mean 1 of the normalised path where m is not 1.
    {.program = "markovscaled", .what = "a normalised path of the Markov branching process"},
    {.program = "twolawmean",
     .what = "branching with two offspring laws switched at K",
     .expected = twolaw_expected,
     .alive = twolaw_alive_expected,
     .bins = twolaw_size_bins},
    {.program = "lifespanpath",
     .what = "a path of the age-dependent branching process",
     .expected = age_dependent_expected,
     .bins = age_profile_bins},
    {.program = "lifespanmean",
     .what = "the age-dependent branching process over many samples",
     .expected = age_dependent_expected,
     .no_sizes = "no exact law of the size at T: the age-dependent process has only its mean and variance in "
                 "the theory, so no band either",
     .headline = age_dependent_headline,
     .mean_at_T = "exact mean size at T from the renewal equation"},
    {.program = "broodpath",
     .what = "a path of the branching process with childbirth times",
     .expected = brood_expected,
     .no_lifetimes = "at T: the theory has the age profile of lifespanpath's process, not of the process with "
                     "childbirth times, so no band either"},
};

// Has static storage because model_of returns a reference to it.
const Model NO_MODEL{.program = "", .what = ""};

// The headline columns the theory gives a value for; the rest (the end of a path, the
// average of the survivors) have none.
struct ColumnTheory {
    const char* column;
    Theory theory;
};

// Keys are compared whole, so "extinct" does not also catch "extinct_share", and the order of the
// rows is free as long as no key repeats.
constexpr ColumnTheory COLUMN_THEORIES[] = {
    {"extinct", Theory::extinction_count},
    {"extinct_share", Theory::extinction_probability},
    {"extinct_mean_time", Theory::extinction_mean_time},
    {"epidemic", Theory::epidemic_count},
    {"epidemic_share", Theory::epidemic_probability},
    {"epidemic_mean_time", Theory::epidemic_mean_time},
    {"survivors", Theory::survivor_count},
    {"survivor_share", Theory::survival_probability},
    {"survivor_mean_size", Theory::survivor_mean_size},
    {"average_at_T", Theory::mean_size},
};

} // namespace

// The reference stays valid for the whole program, since it points into MODELS or at NO_MODEL;
// callers need not copy it.
const Model& model_of(const ProgramDescription& program)
{
    for (const Model& model : MODELS)
        if (program.name == model.program)
            return model;
    return NO_MODEL;
}

// For "extinct_share" the first row fails, the second matches and gives
// Theory::extinction_probability; an unlisted column falls through to Theory::none.
Theory theory_of_column(const std::string& column)
{
    for (const ColumnTheory& binding : COLUMN_THEORIES)
        if (column == binding.column)
            return binding.theory;
    return Theory::none;
}

} // namespace plot
