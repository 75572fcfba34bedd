// The series library's draw_folder on a real run's folder whose record run.json holds
// hostile values: valid JSON, the program's own keys, each answer's value (and each of
// a law's probabilities) either the example run's or any double at all (huge, negative,
// fractional where an integer is asked, infinite, not a number). The input's first byte
// chooses the program; then for each value a byte below 128 keeps the example's, and any
// other byte takes the next eight bytes as the double.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "fuzz_support.h"
#include "run_record.h"

namespace fs = std::filesystem;

namespace {

struct Example {
    std::string program;
    std::map<std::string, std::string> files;
    plot::RunRecord record;
};

// Every program's example run, made once in a scratch folder by the built program.
const std::vector<Example>& examples()
{
    static std::vector<Example> all = [] {
        std::vector<Example> made;
        const char* bin = std::getenv("FUZZ_BIN");
        const char* answers = std::getenv("FUZZ_EXAMPLES");
        if (bin == nullptr || answers == nullptr) {
            std::fprintf(stderr, "fuzz: FUZZ_BIN and FUZZ_EXAMPLES name the programs and their examples\n");
            std::exit(2);
        }
        fs::path scratch = fs::temp_directory_path() / ("fuzz-examples-" + std::to_string(getpid()));
        for (const ProgramDescription& program : fuzz_catalogue().programs) {
            fs::path folder = scratch / program.name;
            fs::create_directories(folder);
            std::string command = "cd '" + folder.string() + "' && '" + bin + "/" + program.name + "' --answers '" +
                                  answers + "/" + program.name + ".txt' > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                continue;
            Example example{program.name, {}, {}};
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::ifstream in(entry.path(), std::ios::binary);
                example.files[entry.path().filename().string()] =
                    std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            if (plot::read_record(example.files["run.json"], example.record).status == 0)
                made.push_back(example);
        }
        fs::remove_all(scratch);
        return made;
    }();
    return all;
}

// The next value: the example's, or eight bytes of the input as a double.
double next_value(const std::uint8_t*& data, const std::uint8_t* end, double example)
{
    if (data == end)
        return example;
    bool hostile = *data++ >= 128;
    if (!hostile || end - data < 8)
        return example;
    double value;
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    return value;
}

std::string json_number(double value)
{
    if (std::isnan(value))
        return "\"nan\"";
    if (std::isinf(value))
        return value > 0 ? "\"inf\"" : "\"-inf\"";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<Example>& all = examples();
    if (size == 0 || all.empty())
        return 0;
    const Example& example = all[data[0] % all.size()];
    const std::uint8_t* at = data + 1;
    const std::uint8_t* end = data + size;
    std::string json = "{\"program\": \"" + example.program + "\", \"version\": \"" + example.record.version +
                       "\", \"answers\": [";
    for (std::size_t i = 0; i < example.record.answers.size(); ++i) {
        const plot::RecordAnswer& answer = example.record.answers[i];
        json += std::string(i == 0 ? "" : ", ") + "{\"key\": \"" + answer.key + "\", \"value\": ";
        if (answer.law.empty()) {
            json += json_number(next_value(at, end, answer.value)) + "}";
            continue;
        }
        std::string law;
        for (std::size_t k = 0; k < answer.law.size(); ++k)
            law += (k == 0 ? "" : ", ") + json_number(next_value(at, end, answer.law[k]));
        json += "[" + law + "], \"law\": [" + law + "]}";
    }
    json += "], \"files\": [";
    for (std::size_t i = 0; i < example.record.files.size(); ++i)
        json += std::string(i == 0 ? "" : ", ") + "{\"name\": \"" + example.record.files[i] + "\"}";
    json += "], \"notes\": []}";
    std::map<std::string, std::string> files = example.files;
    files["run.json"] = json;
    draw_files(files);
    return 0;
}
