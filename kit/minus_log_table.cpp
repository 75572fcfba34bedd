#include "random.h"

// The table of -ln U lives in a unit of its own, so that only the programs that draw
// exponential waiting times link it and pay for its 32768 logarithms at start-up.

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
