// The series library's draw_folder on any folder: the input is the folder's files, each
// its name, a line end and its bytes, the files parted by NUL bytes ("datax.dat\n...\0
// run.json\n...\0..."), so that a folder of a real run is a seed the fuzzer mutates.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text = input_text(data, size);
    std::map<std::string, std::string> files;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\0', from);
        if (end == std::string::npos)
            end = text.size();
        std::string file = text.substr(from, end - from);
        std::size_t line = file.find('\n');
        if (line != std::string::npos)
            files[file.substr(0, line)] = file.substr(line + 1);
        from = end + 1;
    }
    draw_files(files);
    return 0;
}
