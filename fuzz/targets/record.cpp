// plotrun's reader of a run's record run.json on any text, and the answers taken from it
// for the program it names.

#include "fuzz_support.h"
#include "run_record.h"
#include "run_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plot::RunRecord record;
    if (plot::read_record(input_text(data, size), record).status != 0)
        return 0;
    const ProgramDescription* program = fuzz_catalogue().find(record.program);
    if (program == nullptr)
        return 0;
    plot::Run run;
    run.program = program;
    plot::take_record(record, run);
    return 0;
}
