// plotrun's reader of the result files (.dat) on any text: the input's first byte
// chooses the program and its file, and with it the file's shape.

#include "fuzz_support.h"
#include "run_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::vector<plot::ResultFile> files = [] {
        std::vector<plot::ResultFile> all;
        for (const ProgramDescription& program : fuzz_catalogue().programs)
            for (const FileDescription& file : program.files)
                if (plot::drawn(file.shape))
                    all.push_back({file.name, file.shape, file.integer});
        return all;
    }();
    if (size == 0)
        return 0;
    plot::DataTable table;
    plot::read_table(input_text(data + 1, size - 1), files[data[0] % files.size()], table);
    return 0;
}
