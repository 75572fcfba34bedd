// The kit: the generator's reference draws, the variates' edge values, the offspring
// sampler and the time-grid fill rule.

#include <gtest/gtest.h>

#include <cmath>

#include "offspring.h"
#include "random.h"
#include "timegrid.h"

TEST(Random, Placeholder) { random_seed(1); EXPECT_EQ(random_draw(), 41); }
