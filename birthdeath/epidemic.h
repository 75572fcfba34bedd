#pragma once
// The density-dependent birth-death process read as an epidemic: with n infected among
// the `alive` individuals not yet removed, one infected individual infects at rate
// (1 - n/alive) * lambda and is removed at rate mu.

#include <cstdint>

// Infection plus removal rate of one infected individual, formed in the model's order:
// the real quotient n/alive, one minus it, times lambda, plus mu.
inline double infection_and_removal(std::int32_t n, std::int32_t alive, double lambda, double mu)
{
    return (1.0 - static_cast<double>(n) / static_cast<double>(alive)) * lambda + mu;
}
