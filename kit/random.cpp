#include "random.h"

#include <cmath>

namespace {
// Holds 1 until the run seeds it; every program seeds before its first draw.
std::uint32_t generator_state = 1u;
}

void random_seed(std::int32_t seed)
{
    generator_state = static_cast<std::uint32_t>(seed);
}

std::int32_t random_draw()
{
    generator_state = generator_state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<std::int32_t>((generator_state >> 16) & static_cast<std::uint32_t>(RANDOM_RAW_MAX));
}

double uniform_variate()
{
    return 1.0 - random_draw() / RANDOM_RAW_RANGE;
}

double waiting_time(double R)
{
    return -std::log(uniform_variate()) / R;
}

float lifetime_variate(float a)
{
    double e = 1.0 / static_cast<double>(a);
    return static_cast<float>(std::pow(uniform_variate(), e));
}
