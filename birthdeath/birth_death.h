#pragma once
// The linear birth-death process: each individual gives birth at rate lambda and dies
// at rate mu, so n individuals jump at total rate n * (lambda + mu).

#include <cmath>

#include "dialogue.h"

// A jump that is carried out (`needed`) needs finite rates whose sum is positive and
// finite; a death rate of 0 or a negative birth rate is fine as long as the sum is.
inline void refuse_birth_death_rates(double lambda, double mu, bool needed)
{
    double s = lambda + mu;
    refuse_unless(!needed || std::isfinite(lambda), "Birth rate %g is outside its range: it must be a finite number",
                  lambda);
    refuse_unless(!needed || std::isfinite(mu), "Death rate %g is outside its range: it must be a finite number", mu);
    refuse_unless(!needed || (s > 0.0 && std::isfinite(s)),
                  "Birth rate %g and Death rate %g add up to %g: their sum must be a positive finite number", lambda,
                  mu, s);
}
