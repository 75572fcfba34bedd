#pragma once
// The linear birth-death process: each individual gives birth at rate lambda and dies
// at rate mu, so n individuals jump at total rate n * (lambda + mu).

#include <cmath>
#include <cstdint>

#include "prompts.h"
#include "refusals.h"

// A jump that is carried out (`needed`) needs finite rates whose sum is positive and
// finite; a death rate of 0 or a negative birth rate is fine as long as the sum is. The
// total rate n * (lambda + mu) is smallest at the smallest size a jump comes from: 1
// when deaths can happen (lambda / (lambda + mu) at most 1, where the strict test still
// lets the variate 1 through as a death), else the initial size, from which the path
// only grows. There every waiting time must stay finite.
inline void refuse_birth_death_rates(double lambda, double mu, std::int32_t initial_size, bool needed)
{
    double s = lambda + mu;
    refuse_unless(!needed || std::isfinite(lambda), BIRTH_RATE_PROMPT,
                  "%g is outside its range: it must be a finite number", lambda);
    refuse_unless(!needed || std::isfinite(mu), DEATH_RATE_PROMPT,
                  "%g is outside its range: it must be a finite number", mu);
    refuse_pair_unless(!needed || (s > 0.0 && std::isfinite(s)), BIRTH_RATE_PROMPT, lambda, DEATH_RATE_PROMPT, mu,
                       "add up to %g: their sum must be a positive finite number", s);
    if (!needed)
        return;
    double smallest = lambda / s <= 1.0 ? s : static_cast<double>(initial_size) * s;
    refuse_pair_unless(waiting_times_finite(smallest), BIRTH_RATE_PROMPT, lambda, DEATH_RATE_PROMPT, mu,
                       "give jumps a total rate as small as %g: waiting times are finite only from a total rate of "
                       "%g on",
                       smallest, smallest_total_rate());
}
