// runsweep's plan parser on any text, for programs with every kind of answer: a plan is
// refused with a reason or expands to at most the runs asked for, never more.

#include <cstdlib>

#include "fuzz_support.h"
#include "sweep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<AnswerItem> answers[] = {
        answers_from_description(fuzz_description("twolawmean")),
        answers_from_description(fuzz_description("lifespanmean")),
        answers_from_description(fuzz_description("yulepath")),
    };
    std::string text = input_text(data, size);
    for (const std::vector<AnswerItem>& items : answers) {
        Plan plan = expand_plan(text, items, 2000);
        if (plan.refusal.empty() && plan.runs.size() > 2000)
            std::abort();
        for (const std::vector<std::string>& run : plan.runs)
            if (run.size() != items.size())
                std::abort();
    }
    return 0;
}
