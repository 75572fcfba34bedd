// plotrun's reader of a run report datax.dat and of an answers.txt beside it, on any
// text: the input's first byte chooses the program, a NUL parts the report from the
// answers.

#include <cstring>

#include "fuzz_support.h"
#include "run_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Catalogue& catalogue = fuzz_catalogue();
    const ProgramDescription& program = catalogue.programs[data[0] % catalogue.programs.size()];
    std::string text = input_text(data + 1, size - 1);
    std::size_t nul = text.find('\0');
    plot::Run run;
    if (plot::read_report(text.substr(0, nul), program, run).status != 0 || nul == std::string::npos)
        return 0;
    plot::take_answers(text.substr(nul + 1), run);
    return 0;
}
