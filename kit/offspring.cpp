/*
 * Takes a law for the number of offspring from the console, derives its last probability as the
 * remainder, and computes the mean, the variance, the random draws and the report block from it. A
 * law passes through the check right after it is entered; the check can write a note but does not
 * change or refuse it, so the other functions meet entries outside [0, 1] unaltered. The note
 * tallies sample_offspring over the same raw values that offspring_table runs through, so the
 * probabilities it states are those the table gives.
 */
#include "offspring.h"

#include <cstdio>

#include "data_file.h"
#include "program_table.h"
#include "dialogue.h"
#include "failure.h"
#include "record.h"

OffspringLaw ask_offspring_law(const Prompt& law, const char* header)
{
    // Markov branching laws leave p(1) out: it is 0.
    OffspringLaw entered{};
    say("%s", header);
    // Items count the questions and entries index p, so the two differ once p(1) is skipped: the
    // second question then fills p[2], while p[1] keeps the 0 from the initialisation above.
    for (int item = 0; item < answer_items(law); ++item)
        entered.p[law_entry_of_item(law, item)] = ask_law_entry(law, item);
    // Answers 0.2, 0.3, 0.3 and 0.1 leave 0.1 up to rounding; answers that sum to more than 1
    // leave a negative remainder, which is kept.
    double rest = 1.0;
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i)
        rest = rest - entered.p[i];
    entered.p[MAX_OFFSPRING] = rest;
    record_law(law, entered.p, MAX_OFFSPRING + 1);
    tell_unless_probability_law(entered, law.letter);
    say("\n");
    return entered;
}

bool is_probability_law(const OffspringLaw& law)
{
    // The negated form also turns away a NaN, for which both comparisons are false.
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i)
        if (!(law.p[i] >= 0.0 && law.p[i] <= 1.0))
            return false;
    // No upper bound is needed here: four entries of at least 0 cannot leave more than 1.
    return !(law.p[MAX_OFFSPRING] < -OFFSPRING_REMAINDER_ROUNDING);
}

namespace {

// Text gathered piece by piece into a fixed buffer; what does not fit is left out.
struct NoteText {
    char text[320];
    int used;
};

void add_text(NoteText& note, const char* format, auto... values)
{
    // snprintf returns the length the whole piece would have had, so `used` may pass the end of
    // the buffer; the test then skips later pieces and keeps the size from wrapping around.
    if (note.used >= 0 && static_cast<std::size_t>(note.used) < sizeof note.text)
        note.used += std::snprintf(note.text + note.used, sizeof note.text - static_cast<std::size_t>(note.used),
                                   format, values...);
}

// ", " between the items of a list and " and " before its last, of `count` in all.
const char* joint(int item, int count)
{
    return item == 0 ? "" : item + 1 == count ? " and " : ", ";
}

} // namespace

void tell_unless_probability_law(const OffspringLaw& law, char letter)
{
    if (is_probability_law(law))
        return;
    NoteText why{};
    int outside = 0;
    // Counted ahead of the listing, because joint must know the total to put " and " before the
    // last item.
    for (std::int32_t i = 0; i < MAX_OFFSPRING; ++i)
        outside += !(law.p[i] >= 0.0 && law.p[i] <= 1.0);
    for (std::int32_t i = 0, item = 0; i < MAX_OFFSPRING; ++i)
        if (!(law.p[i] >= 0.0 && law.p[i] <= 1.0))
            add_text(why, "%s%c(%d) = %g", joint(item++, outside), letter, static_cast<int>(i), law.p[i]);
    if (outside > 0)
        add_text(why, " %s outside [0, 1]", outside == 1 ? "is" : "are");
    if (law.p[MAX_OFFSPRING] < -OFFSPRING_REMAINDER_ROUNDING)
        add_text(why, "%sthe remainder %c(4) = %g is below 0", outside > 0 ? " and " : "", letter,
                 law.p[MAX_OFFSPRING]);
    // What the sampler makes of the law: the share of the raw values that give each count.
    std::int32_t drawn[MAX_OFFSPRING + 1] = {};
    // Going through every raw value once gives exact shares of the generator's values, not
    // estimates, and uses up no random numbers.
    for (std::int32_t r = 0; r < RANDOM_RAW_VALUES; ++r)
        drawn[sample_offspring(law, uniform_of_raw(r))] += 1;
    int counts = 0;
    for (std::int32_t k = 0; k <= MAX_OFFSPRING; ++k)
        counts += drawn[k] > 0;
    NoteText draws{};
    double drawn_mean = 0.0;
    for (std::int32_t k = 0, item = 0; k <= MAX_OFFSPRING; ++k) {
        if (drawn[k] == 0)
            continue;
        double share = drawn[k] / RANDOM_RAW_RANGE;
        drawn_mean = drawn_mean + k * share;
        add_text(draws, item == 0 ? "%s%d offspring with probability %.6g" : "%s%d with %.6g", joint(item, counts),
                 static_cast<int>(k), share);
        ++item;
    }
    tell("%s, so %c(0) to %c(4) are not a probability law: the simulation draws %s (a mean of %.6g, where the "
         "report's mean is %.6g), and no theory of the law applies",
         why.text, letter, letter, draws.text, drawn_mean, offspring_mean(law));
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
    // Sum of squares first: the mean of i*i, from which the squared mean is taken below.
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
    // With p = 0.2, 0.3, 0.3, 0.1, 0.1 and x = 0.6 the sums 0.2, 0.5 and 0.8 are tried and k = 2
    // is returned. An entry of 0 leaves c unchanged, so its count is not drawn, and the bound on k
    // stops the search at 4 even when the sums stay below x.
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
