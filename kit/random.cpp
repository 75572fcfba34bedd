#include "random.h"

namespace {

MinusLogTable minus_logs()
{
    MinusLogTable table;
    for (std::int32_t r = 0; r < RANDOM_RAW_VALUES; ++r)
        table.value[r] = minus_log_of_raw(r);
    return table;
}

} // namespace

// Filled before main, with the library's logarithm of this machine.
const MinusLogTable MINUS_LOG_UNIFORM = minus_logs();

LifetimeLaw lifetime_law(float a)
{
    LifetimeLaw law;
    double e = 1.0 / static_cast<double>(a);
    for (std::int32_t r = 0; r < RANDOM_RAW_VALUES; ++r)
        law.lifetime[r] = static_cast<float>(std::pow(uniform_of_raw(r), e));
    return law;
}
