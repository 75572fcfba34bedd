/*
 * Builds the 32768-entry tables that turn one raw draw into a lifetime or a jump; filling them
 * does not advance the generator.
 */
#include "random.h"

LifetimeLaw lifetime_law(float a)
{
    LifetimeLaw law;
    double e = 1.0 / static_cast<double>(a);
    for (std::int32_t r = 0; r < RANDOM_RAW_VALUES; ++r)
        law.lifetime[r] = static_cast<float>(std::pow(uniform_of_raw(r), e));
    return law;
}

BirthOrDeathTable birth_or_death_table(double p)
{
    BirthOrDeathTable table;
    // With p = 0.5, r = 16384 gives U = 0.5 and a death; r = 16385 gives the first birth.
    for (std::int32_t r = 0; r < RANDOM_RAW_VALUES; ++r)
        table.change[r] = uniform_of_raw(r) < p ? 1 : -1;
    return table;
}
