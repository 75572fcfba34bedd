// plotrun's reader of a sweep's runs.tsv on any text, and the layout of its pictures: the
// input's first byte chooses the program.

#include "fuzz_support.h"
#include "sweep_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Catalogue& catalogue = fuzz_catalogue();
    const ProgramDescription& program = catalogue.programs[data[0] % catalogue.programs.size()];
    plot::SweepTable table;
    plot::start_sweep(program, table);
    if (plot::read_runs_table(input_text(data + 1, size - 1), table).status != 0)
        return 0;
    plot::SweepLayout layout;
    plot::choose_layout(table, layout);
    return 0;
}
