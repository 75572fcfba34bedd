/*
 * Asks for an offspring law on the console, keeps it as an array of probabilities, and derives the
 * mean, the variance, samples and a report block from it. The last probability is the remainder of
 * the others, and the later steps use the array as it stands, without rescaling. Sampling searches
 * the running sums, and the table stores the result of that search by raw generator value.
 */
#include "offspring.h"

#include <cstdio>

#include "data_file.h"
#include "dialogue.h"
#include "program.h"
#include "record.h"

OffspringLaw ask_offspring_law(const Prompt& law, const char* header)
{
    // Markov branching laws leave p(1) out: it is 0.
    bool p1_entered = law.kind == AnswerKind::law_with_p1;
    OffspringLaw entered{};
    say("%s", header);
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i) {
        if (i == 1 && !p1_entered) {
            entered.p[1] = 0.0;
            continue;
        }
        char prompt[16];
        std::snprintf(prompt, sizeof prompt, "%c(%d)=", law.letter, static_cast<int>(i));
        entered.p[i] = ask_law_entry(law, prompt);
    }
    // The remainder is neither clamped nor checked: 0.2, 0.3, 0.3, 0.1 leave about 0.1, while
    // entries that sum to 1.2 leave about -0.2.
    double rest = 1.0;
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i)
        rest = rest - entered.p[i];
    entered.p[MAX_OFFSPRING] = rest;
    record_law(law, entered.p, MAX_OFFSPRING + 1);
    say("\n");
    return entered;
}

double offspring_mean(const OffspringLaw& law)
{
    double sum = 0.0;
    for (std::int32_t i = 1; i <= MAX_OFFSPRING; ++i)
        sum = sum + static_cast<double>(i) * law.p[i];
    return sum;
}

double offspring_variance(const OffspringLaw& law)
{
    double sum = 0.0;
    for (std::int32_t i = 1; i <= MAX_OFFSPRING; ++i)
        sum = sum + static_cast<double>(i * i) * law.p[i];
    double m = offspring_mean(law);
    return sum - m * m;
}

std::int32_t sample_offspring(const OffspringLaw& law, double x)
{
    std::int32_t k = 0;
    double c = law.p[0];
    // With p = 0.2, 0.3, 0.3, 0.1, 0.1 and x = 0.6, c runs 0.2, 0.5, 0.8 and k ends at 2. The
    // bound on k ends the search at 4 even if rounding leaves the full sum below x.
    while (k < MAX_OFFSPRING && !(x < c)) {
        k = k + 1;
        c = c + law.p[k];
    }
    return k;
}

OffspringTable offspring_table(const OffspringLaw& law)
{
    OffspringTable table;
    for (std::int32_t r = 0; r < RANDOM_RAW_VALUES; ++r)
        table.count[r] = static_cast<std::int8_t>(sample_offspring(law, uniform_of_raw(r)));
    return table;
}

void write_offspring_block(DataFile& report, const OffspringLaw& law, const char* item_format,
                           const char* mean_format)
{
    write_to(report, " Offspring distribution:\n");
    for (std::int32_t i = 0; i <= MAX_OFFSPRING; ++i)
        write_to(report, item_format, static_cast<int>(i), law.p[i]);
    write_to(report, "\n\n");
    write_to(report, mean_format, offspring_mean(law));
}
