/*
 * Each constant ties a question's wording to its answer kind and to the key that names it as --KEY
 * on the command line; the ranges in the wording are only text here.
 */
#pragma once
// The prompts the birth and birth-death programs share, word for word.

#include "program_table.h"

inline constexpr Prompt BIRTH_RATE_PROMPT{" Birth rate (any positive real number) = ", AnswerKind::real, '\0', "birth_rate"};
inline constexpr Prompt DEATH_RATE_PROMPT{" Death rate (any positive real number) = ", AnswerKind::real, '\0', "death_rate"};
// Shares the key N0 with SMALL_SIZE_PROMPT, and a key lookup stops at its first match.
inline constexpr Prompt SIZE_PROMPT{" Initial size of the process (not so large positive integer) = ",
                                    AnswerKind::integer, '\0', "N0"};
inline constexpr Prompt SMALL_SIZE_PROMPT{" Initial size of the process (small positive integer) = ",
                                          AnswerKind::integer, '\0', "N0"};
inline constexpr Prompt CAPACITY_PROMPT{" Carrying capacity (large positive integer) = ", AnswerKind::integer, '\0', "K"};
