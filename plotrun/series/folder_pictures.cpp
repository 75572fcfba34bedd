// A folder read whole and checked before anything is drawn: a run's report, its record
// or answers, and every result file; or a sweep's program.txt and runs.tsv.

#include <algorithm>

#include "answer_check.h"
#include "pictures.h"

namespace plot {

namespace {

// Every result file a program of the catalogue writes, so that files another run left
// behind are named when they are left out; the program's own where there is no catalogue.
std::vector<std::string> result_names(const Catalogue& catalogue, const ProgramDescription& program)
{
    std::vector<std::string> names;
    auto add = [&names](const ProgramDescription& from) {
        for (const FileDescription& file : from.files)
            if (drawn(file.shape) && std::find(names.begin(), names.end(), file.name) == names.end())
                names.push_back(file.name);
    };
    for (const ProgramDescription& each : catalogue.programs)
        add(each);
    add(program);
    return names;
}

constexpr const char* MISSING = ": cannot read it: No such file or directory";

// Names the folder before a message that starts with a file's name.
Problem in_folder(Problem problem, const std::string& shown)
{
    if (problem.status != 0 && !shown.empty())
        for (const char* name : {"datax.dat", "answers.txt", "run.json", "program.txt", "runs.tsv"})
            if (problem.message.rfind(name, 0) == 0)
                problem.message = shown + problem.message;
    return problem;
}

// The programs' descriptions as the folder's reading finds them.
struct Programs {
    const Catalogue& catalogue;
    const Describe& describe;
    const CheckAnswers& check;
};

Problem describe_program(const Programs& programs, const std::string& name, ProgramDescription& program)
{
    if (const ProgramDescription* found = programs.catalogue.find(name)) {
        program = *found;
        return {};
    }
    if (!programs.catalogue.programs.empty() || !programs.describe)
        return {2, "cannot find " + name + " among the suite's programs"};
    return programs.describe(name, program);
}

// Reads the sweep's files and makes its pictures, one per headline column.
void draw_sweep(const ReadFile& read, const Programs& describe, ProgramDescription& program, Drawing& drawing)
{
    drawing.sweep = true;
    std::string text;
    if (!read("program.txt", text)) {
        drawing.problem = {2, "program.txt" + std::string(MISSING) + "; runsweep writes it when a sweep starts"};
        return;
    }
    std::string name = sweep_program(text);
    if ((drawing.problem = describe_program(describe, name, program)).status != 0) {
        if (drawing.problem.status == 0 || drawing.problem.message.rfind("cannot find", 0) == 0)
            drawing.problem = {2, "program.txt, line 1: not the name of a program of the suite on a line of its own"};
        return;
    }
    SweepTable table;
    start_sweep(program, table);
    if (!read("runs.tsv", text)) {
        drawing.problem = {2, "runs.tsv" + std::string(MISSING) +
                                  "; runsweep writes it (runsweep --collect once every listed run is done)"};
        return;
    }
    SweepLayout layout;
    if ((drawing.problem = read_runs_table(text, table)).status != 0 ||
        (drawing.problem = check_sweep_answers(table, describe.check)).status != 0 ||
        (drawing.problem = choose_layout(table, layout)).status != 0)
        return;
    for (std::size_t k = 0; k < table.headlines.size(); ++k)
        drawing.pictures.push_back(sweep_picture(table, layout, k));
}

// The files to draw: the program's, and of them, where the run's record is there, only
// those the last run wrote. Every other result file in the folder is named in a note.
std::vector<ResultFile> files_to_draw(const ReadFile& read, const Programs& programs,
                                      const ProgramDescription& program, const RunRecord* record, Drawing& drawing)
{
    std::vector<ResultFile> files;
    for (const FileDescription& file : program.files) {
        bool written = !record || std::find(record->files.begin(), record->files.end(), file.name) != record->files.end();
        if (drawn(file.shape) && written)
            files.push_back({file.name, file.shape, file.integer});
    }
    for (const std::string& name : result_names(programs.catalogue, program)) {
        bool kept = std::any_of(files.begin(), files.end(), [&](const ResultFile& f) { return f.name == name; });
        std::string ignored;
        if (!kept && read(name, ignored))
            drawing.notes.push_back(name + " left out: the last run, of " + program.name + ", did not write it");
    }
    return files;
}

void draw_run(const ReadFile& read, const Programs& describe, const std::string& report, ProgramDescription& program,
              Drawing& drawing)
{
    std::string text;
    RunRecord record;
    bool recorded = read("run.json", text);
    if (recorded && (drawing.problem = read_record(text, record)).status != 0)
        return;
    std::string name = recorded ? record.program : report_program(report, describe.catalogue);
    if (name.empty() && !recorded) {
        drawing.problem = {2, report.empty() ? "datax.dat, line 1: the report is empty"
                                             : "datax.dat, line 1: not the title of a report of the suite's programs"};
        return;
    }
    if ((drawing.problem = describe_program(describe, name, program)).status != 0) {
        if (recorded && drawing.problem.message.rfind("cannot find", 0) == 0)
            drawing.problem = {2, "run.json: not the record of a program of the suite"};
        return;
    }
    Run run;
    if ((drawing.problem = read_report(report, program, run)).status != 0)
        return;
    if (recorded)
        drawing.problem = take_record(record, run);
    else if (read("answers.txt", text))
        drawing.problem = take_answers(text, run);
    if (drawing.problem.status != 0)
        return;
    const char* source = recorded ? "run.json" : run.source == AnswerSource::answers_file ? "answers.txt" : "datax.dat";
    if ((drawing.problem = check_run_answers(run, source, describe.check)).status != 0)
        return;

    std::vector<ResultFile> files = files_to_draw(read, describe, program, recorded ? &record : nullptr, drawing);
    std::vector<DataTable> tables(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!read(files[i].name, text)) {
            drawing.problem = {2, files[i].name + ": missing; " + program.name + " writes it"};
            return;
        }
        if ((drawing.problem = read_table(text, files[i], tables[i])).status != 0)
            return;
    }
    if ((drawing.problem = check_counts(run, tables)).status != 0)
        return;
    for (const DataTable& table : tables)
        drawing.pictures.push_back(run_picture(run, table));
}

} // namespace

Drawing draw_folder(const ReadFile& read, const Catalogue& catalogue, const Describe& ask, const std::string& shown,
                    const CheckAnswers& check)
{
    Drawing drawing;
    Programs describe{catalogue, ask, check};
    // The descriptions must outlive the reading: the run and the sweep point into them.
    ProgramDescription program;
    std::string report;
    if (read("datax.dat", report)) {
        draw_run(read, describe, report, program, drawing);
    } else {
        // No report: a sweep's folder holds its runs.tsv and program.txt instead.
        std::string other;
        if (read("program.txt", other) || read("runs.tsv", other))
            draw_sweep(read, describe, program, drawing);
        else
            drawing.problem = {2, std::string("datax.dat") + MISSING};
    }
    if (drawing.problem.status != 0) {
        drawing.problem = in_folder(drawing.problem, shown);
        // A result file's own problems name it first too.
        for (const std::string& name : result_names(catalogue, program))
            if (!shown.empty() && drawing.problem.message.rfind(name, 0) == 0)
                drawing.problem.message = shown + drawing.problem.message;
        drawing.pictures.clear();
    }
    return drawing;
}

} // namespace plot
