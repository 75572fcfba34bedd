#pragma once
// The law of the number of offspring (0 to 4) left at one reproduction: four
// probabilities entered on the console, the fifth derived, its mean and variance,
// the sampler and its block in the run report.

#include <cfloat>
#include <cstdint>

#include "random.h"

struct DataFile;
struct Prompt;

constexpr std::int32_t MAX_OFFSPRING = 4;

// p[i] is the probability of i offspring. Nothing is enforced: entries may be negative
// or sum to more than 1, and every operation computes with them as they stand.
struct OffspringLaw {
    double p[MAX_OFFSPRING + 1];
};

// Prints the header, asks "<letter>(i)=" for each entered probability (each answer
// echoed with a tab), derives p(4) and ends with "\n". The law's prompt in the program's
// dialogue table gives the letter and whether p(1) is entered (age-dependent laws) or
// left out as 0 (Markov branching: p(0), p(2), p(3) entered).
OffspringLaw ask_offspring_law(const Prompt& law, const char* header);

// The remainder p(4) is formed by four subtractions from entries read from decimals:
// below 0 by no more than this, it is 0 up to their rounding.
constexpr double OFFSPRING_REMAINDER_ROUNDING = 4.0 * DBL_EPSILON;

// Every entry within [0, 1] and the remainder p(4) not below 0 (up to rounding).
bool is_probability_law(const OffspringLaw& law);

// A law that is not a probability law is still run as it stands, but a note says which
// entries leave [0, 1] and what the sampler then draws. `letter` names the entries as
// the dialogue did.
void tell_unless_probability_law(const OffspringLaw& law, char letter);

// 1*p(1) + 2*p(2) + 3*p(3) + 4*p(4), summed in that order.
double offspring_mean(const OffspringLaw& law);

// (1*p(1) + 4*p(2) + 9*p(3) + 16*p(4)) - mean*mean.
double offspring_variance(const OffspringLaw& law);

// The smallest k in 0..3 with x strictly below p(0) + ... + p(k), else 4. Draws nothing:
// the caller passes a fresh uniform variate.
std::int32_t sample_offspring(const OffspringLaw& law, double x);

// The number of offspring that sample_offspring gives for the uniform variate of each
// raw value: a law that stays fixed for the run needs its search only once per value.
struct OffspringTable {
    std::int8_t count[RANDOM_RAW_VALUES];
};

// Filled with sample_offspring on every uniform variate.
OffspringTable offspring_table(const OffspringLaw& law);

// The number of offspring for one fresh uniform variate: sample_offspring(law,
// uniform_variate()) for the law the table was filled with.
inline std::int32_t offspring_variate(const OffspringTable& table)
{
    return table.count[random_draw()];
}

// " Offspring distribution:", one item per count on one line, a blank line, the mean line.
void write_offspring_block(DataFile& report, const OffspringLaw& law, const char* item_format,
                           const char* mean_format);
