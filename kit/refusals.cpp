/*
 * Checks answers and derived quantities and, when one is unacceptable, ends the run with the
 * bad-answer status and a message saying which answer is at fault. The checks pass through
 * refuse_unless or refuse_at to refuse_with, which builds the lead and does not return;
 * refuse_pair_unless builds a longer lead itself. Code after a check can therefore rely on the
 * condition it tested. The rate checks rest on the longest waiting time the generator can produce,
 * and the two overflow functions stop a run already under way.
 */
#include "refusals.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "failure.h"
#include "offspring.h"
#include "random.h"
#include "text.h"

namespace {

// -ln U for the smallest uniform variate, 1 - 32767/32768, formed as uniform_variate forms it.
double longest_unit_wait()
{
    // The smallest variate is 1/32768, so this is 15 ln 2, about 10.397.
    return -std::log(1.0 - RANDOM_RAW_MAX / RANDOM_RAW_RANGE);
}

} // namespace

namespace {

// "KEY: ", "law[1]: ", "birth_rate,death_rate: " or "-: ", and after it the name of
// `named` and a blank where the words start with it.
struct Lead {
    char text[512];
};

// For SAMPLES_PROMPT as both place and name the lead is "S: Samples ", and the caller's format
// continues the sentence with the value. A negative item means the whole answer is meant, so no
// index is written.
Lead lead_of(const RefusalPlace& where, const Prompt* named)
{
    Lead lead;
    Text to{lead.text, sizeof lead.text, 0};
    lead.text[0] = '\0';
    if (where.count == 0)
        add(to, "-");
    for (int i = 0; i < where.count; ++i)
        add(to, "%s%s", i == 0 ? "" : ",", where.answers[i]->key);
    if (where.item >= 0)
        add(to, "[%d]", where.item);
    add(to, ": ");
    if (named != nullptr)
        add(to, "%s ", display_name(*named).text);
    return lead;
}

[[noreturn]] void refuse_with(const RefusalPlace& where, const Prompt* named, const char* format, std::va_list args)
{
    fail_with(EXIT_BAD_ANSWER, lead_of(where, named).text, format, args);
}

} // namespace

void refuse_at(const RefusalPlace& where, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    refuse_with(where, nullptr, format, args);
}

// The format must begin with the words that follow the answer's name. Its arguments are evaluated
// even when the answer is acceptable, so they have to be valid and cheap in that case too.
void refuse_unless(bool acceptable, const Prompt& answer, const char* format, ...)
{
    if (acceptable)
        return;
    std::va_list args;
    va_start(args, format);
    refuse_with(at_answer(answer), &answer, format, args);
}

void refuse_unless(bool acceptable, const RefusalPlace& where, const Prompt& named, const char* format, ...)
{
    if (acceptable)
        return;
    std::va_list args;
    va_start(args, format);
    refuse_with(where, &named, format, args);
}

void refuse_pair_unless(bool acceptable, const Prompt& first, double first_value, const Prompt& second,
                        double second_value, const char* format, ...)
{
    if (acceptable)
        return;
    Lead lead = lead_of(at_answers(first, second), &first);
    // Appending resumes at the terminator of the lead, which already ends in the first answer's
    // name. With values 1 and 2 the text goes on "1 and", then the second name and "2 ", before
    // the caller's words.
    Text to{lead.text, sizeof lead.text, std::strlen(lead.text)};
    add(to, "%g and %s %g ", first_value, display_name(second).text, second_value);
    std::va_list args;
    va_start(args, format);
    fail_with(EXIT_BAD_ANSWER, lead.text, format, args);
}

void refuse_negative_size(const Prompt& answer, std::int32_t size)
{
    refuse_unless(size >= 0, answer, "%d is negative: it must be 0 or more", size);
}

void refuse_unless_positive_rate(const Prompt& answer, double rate, bool needed)
{
    // An answer the run does not need passes whatever its value. NaN fails the comparison with 0,
    // and isfinite turns away infinity.
    refuse_unless(!needed || (rate > 0.0 && std::isfinite(rate)), answer,
                  "%g is outside its range: it must be a positive finite number", rate);
}

void refuse_not_a_number(const Prompt& answer, double value)
{
    // Infinities pass here; refuse_unless_finite is the stricter test.
    refuse_unless(!std::isnan(value), answer, "%g is outside its range: it must be a number, not NaN", value);
}

void refuse_unless_finite(const Prompt& answer, double value)
{
    refuse_unless(std::isfinite(value), answer, "%g is outside its range: it must be a finite number", value);
}

void refuse_grid_time(const Prompt& answer, double T)
{
    refuse_unless(T > 0.0 && std::isfinite(T), answer,
                  "%g is outside its range: its 10000 grid times need a positive finite number", T);
}

bool waiting_times_finite(double total_rate)
{
    // If the longest wait is finite at this rate, every shorter one is too. The first test keeps
    // out zero, negative rates and NaN. An infinite rate passes, since the quotient is then 0.
    return total_rate > 0.0 && std::isfinite(longest_unit_wait() / total_rate);
}

double smallest_total_rate()
{
    // The longest unit wait over the largest double lies within a rounding step or two
    // of the boundary.
    double rate = longest_unit_wait() / DBL_MAX;
    // The quotient, about 5.78e-308, may be rounded to either side of the boundary. This loop
    // climbs to a rate that works, and the next descends while the neighbour below still works,
    // leaving the smallest usable double. Each is capped at four steps.
    for (int step = 0; step < 4 && !waiting_times_finite(rate); ++step)
        rate = std::nextafter(rate, INFINITY);
    for (int step = 0; step < 4 && waiting_times_finite(std::nextafter(rate, 0.0)); ++step)
        rate = std::nextafter(rate, 0.0);
    return rate;
}

void refuse_unless_usable_rate(const Prompt& answer, double rate, double smallest_rate, bool needed)
{
    // The rate itself is checked first, so a zero or infinite answer gets the plainer message. The
    // second test concerns the smallest total rate its jumps can have: at 5e-308 the longest wait
    // would be about 2.1e308, beyond the largest double, and the answer is refused.
    refuse_unless_positive_rate(answer, rate, needed);
    refuse_unless(!needed || waiting_times_finite(smallest_rate), answer,
                  "%g is outside its range: its jumps can have a total rate as small as %g, and waiting times "
                  "are finite only from a total rate of %g on",
                  rate, smallest_rate, smallest_total_rate());
}

void refuse_unfit_law(const OffspringLaw& law, const Prompt& answer, bool variance_used)
{
    // p(1) of a law without it is 0, and p(4) is what the others leave.
    for (int item = 0; item < answer_items(answer); ++item) {
        // Items and entries differ when p(1) is not asked: item 1 is then p(2), read from
        // law.p[2], while the message's lead still shows index 1.
        double p = law.p[law_entry_of_item(answer, item)];
        if (!std::isfinite(p))
            refuse_at(at_item(answer, item), "%s %g is outside its range: it must be a finite number",
                      law_item_name(answer, item).text, p);
    }
    char l = answer.letter;
    // Finite entries do not guarantee a finite mean, so it is tested separately, and the refusal
    // names the whole law rather than one item.
    double mean = offspring_mean(law);
    if (!std::isfinite(mean))
        refuse_at(at_answer(answer),
                  "The offspring probabilities %c(0) to %c(4) have the mean %g: it must be a finite number", l, l,
                  mean);
    // The variance can overflow where the mean does not, so a law is refused for it only if the
    // program uses it.
    if (variance_used) {
        double variance = offspring_variance(law);
        if (!std::isfinite(variance))
            refuse_at(at_answer(answer),
                      "The offspring probabilities %c(0) to %c(4) have the variance %g: it must be a finite number",
                      l, l, variance);
    }
}

void size_overflowed()
{
    // No single answer is to blame, so the lead names none, yet the run ends with the same status
    // as for a bad answer.
    refuse_at(NO_ANSWER, "the population size passed %d, the largest size a run can hold", INT32_MAX);
}

void clock_overflowed()
{
    refuse_at(NO_ANSWER, "the time of a jump passed %g, the largest time a run can hold", DBL_MAX);
}
