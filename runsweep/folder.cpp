/*
 * Builds a sweep in memory, either from a program name and a plan file or from the copies kept in
 * its OUTDIR, and keeps that folder's records. Both ways ask program_of_sweep for the answers
 * first, because the plan is expanded against them. The state shared between processes lies on
 * disk: program.txt marks a prepared OUTDIR, a folder under a run's name marks that run as done,
 * and one under failed marks a failure. read_new_sweep must come before prepare_outdir, which does
 * not compare an OUTDIR that is already prepared. Runs are known by their place in the plan, from
 * which run_folder makes their names.
 */
#include "folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "attempt.h"
#include "catalogue_file.h"
#include "regular_file.h"
#include "failure.h"
#include "spawn.h"

namespace fs = std::filesystem;

using namespace suite;

namespace {

// The folder that holds runsweep, where the programs lie beside it; from the command's
// own name where the system does not say.
fs::path tool_folder(const char* argv0)
{
    std::string folder = own_folder();
    if (!folder.empty())
        return fs::path(folder).parent_path();
    // A relative argv0 is resolved against the current folder: bin/runsweep started in /work gives
    // /work/bin.
    std::error_code error;
    return fs::absolute(argv0, error).parent_path();
}

// Runs `program argument` and returns what it writes on standard output; a program
// that cannot be run or exits with a status other than 0 ends the sweep.
std::string output_of(const fs::path& program, const char* argument)
{
    std::string output;
    int status = spawn_and_wait({program.string(), {argument}, -1, nullptr, &output, false, {}});
    // A negative status means the program could not be run, with the reason in errno, so errno has
    // to be read before any other call changes it. A positive status is handled below and has no
    // errno to go with it.
    if (status < 0)
        fail(EXIT_FILE_FAILED, "cannot run %s: %s", program.c_str(), std::strerror(errno));
    if (status != 0)
        fail(EXIT_FILE_FAILED, "%s %s did not run (status %d)", program.c_str(), argument, status);
    return output;
}

fs::path absolute_folder(const fs::path& outdir)
{
    // Normalising leaves an empty last component for names such as "out/" or "out/.": in /work
    // both become /work/out/, and parent_path then gives /work/out. Without this step filename()
    // of the OUTDIR would be empty.
    std::error_code error;
    fs::path absolute = fs::absolute(outdir, error).lexically_normal();
    if (!absolute.has_filename())
        absolute = absolute.parent_path();
    return absolute;
}

// The program, its version, its answers and its headlines; the plan and OUTDIR are the
// caller's. The catalogue beside the programs describes them; a program is asked itself
// only where there is none.
Sweep program_of_sweep(const char* argv0, const std::string& program)
{
    Sweep sweep{};
    sweep.program = program;
    sweep.program_path = tool_folder(argv0) / program;
    Catalogue catalogue;
    Problem problem = load_catalogue(catalogue);
    if (problem.status != 0)
        fail(EXIT_FILE_FAILED, "%s", problem.message.c_str());
    // A name with a slash is refused even where there is no catalogue to look it up in: joined to
    // the tool folder it could lead elsewhere, and an absolute path would replace that folder
    // altogether.
    bool plain = !program.empty() && program.find('/') == std::string::npos;
    if (!plain || (!catalogue.programs.empty() && catalogue.find(program) == nullptr))
        fail(EXIT_BAD_ANSWER, "\"%s\" is not a program of the suite", program.c_str());
    if (access(sweep.program_path.c_str(), X_OK) != 0)
        fail(EXIT_BAD_ANSWER, "no program %s beside runsweep in %s", program.c_str(),
             sweep.program_path.parent_path().c_str());
    // Kept whole, with its line end, because version.txt is later compared with it byte for byte.
    sweep.version = output_of(sweep.program_path, "--version");
    ProgramDescription description;
    if (catalogue.programs.empty())
        problem = read_description(output_of(sweep.program_path, "--describe"), program + " --describe", description);
    else
        problem = program_description(catalogue, program, description);
    // A description that cannot be read leaves the answers empty, so this case and a description
    // without answers end at the same check below.
    if (problem.status == 0) {
        sweep.answers = answer_items(description);
        sweep.headline = description.headline;
        sweep.headlines = description.headlines;
    }
    if (sweep.answers.empty())
        fail(EXIT_FILE_FAILED, "cannot read the answers of %s from its description", program.c_str());
    return sweep;
}

// Needs sweep.plan_bytes and sweep.answers to be set already. A plan that is refused ends the
// sweep here, so callers go on only with an expanded plan; plan_name serves the message alone.
void expand(Sweep& sweep, const std::string& plan_name)
{
    sweep.plan = expand_plan(sweep.plan_bytes, sweep.answers, MAX_RUNS);
    if (!sweep.plan.refusal.empty())
        fail(EXIT_BAD_ANSWER, "%s, %s", plan_name.c_str(), sweep.plan.refusal.c_str());
}

// Text without a line end comes back whole, since substr then takes everything.
std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// A used OUTDIR takes only the same sweep again: the same program, plan and version.
void check_used_outdir(const Sweep& sweep, const std::string& plan_name)
{
    const fs::path& out = sweep.outdir;
    std::error_code error;
    // Without program.txt, only a missing or an empty folder passes, so a sweep is not mixed into
    // a folder that holds something else.
    if (!fs::exists(out / "program.txt", error)) {
        if (fs::exists(out, error) && !fs::is_empty(out, error))
            fail(EXIT_BAD_ANSWER, "%s is not empty and holds no sweep (no program.txt)", out.c_str());
        return;
    }
    std::string program, plan, version;
    if (!read_bytes(out / "program.txt", program) || !read_bytes(out / "plan.txt", plan) ||
        !read_bytes(out / "version.txt", version))
        fail(EXIT_FILE_FAILED, "cannot read the sweep kept in %s", out.c_str());
    if (program != sweep.program + "\n")
        fail(EXIT_BAD_ANSWER, "%s holds a sweep of %s, not of %s", out.c_str(), first_line(program).c_str(),
             sweep.program.c_str());
    // The plan is compared by its bytes, so even a changed space counts as another plan. Run
    // folders are named by place in the plan, and under a changed plan an existing folder could
    // stand for different answers.
    if (plan != sweep.plan_bytes)
        fail(EXIT_BAD_ANSWER, "%s holds a sweep of another plan: %s differs from %s", out.c_str(),
             (out / "plan.txt").c_str(), plan_name.c_str());
    if (version != sweep.version)
        fail(EXIT_BAD_ANSWER, "%s holds a sweep made with %s; %s is now %s", out.c_str(),
             first_line(version).c_str(), sweep.program.c_str(), first_line(sweep.version).c_str());
}

} // namespace

// Writes nothing to OUTDIR itself: a refused program, plan or folder leaves it as it was. The used
// folder is checked before the plan is expanded, so a mismatch with the kept sweep is reported
// ahead of a refusal of the plan.
Sweep read_new_sweep(const char* argv0, const std::string& program, const std::string& plan_name, const fs::path& outdir)
{
    Sweep sweep = program_of_sweep(argv0, program);
    FileRead read = read_regular_file(AT_FDCWD, plan_name, SMALL_FILE_LIMIT, sweep.plan_bytes);
    if (read.outcome != FileOutcome::read)
        fail(EXIT_BAD_ANSWER, "the plan %s %s", plan_name.c_str(), file_read_problem(read, SMALL_FILE_LIMIT).c_str());
    sweep.outdir = absolute_folder(outdir);
    check_used_outdir(sweep, plan_name);
    expand(sweep, plan_name);
    return sweep;
}

// The version in the result is that of the program as it is now; version.txt is not compared here.
// write_runs_table checks the version of each complete run instead.
Sweep read_kept_sweep(const char* argv0, const fs::path& outdir)
{
    std::string program, plan;
    if (!read_bytes(outdir / "program.txt", program) || !read_bytes(outdir / "plan.txt", plan))
        fail(EXIT_BAD_ANSWER, "%s holds no sweep (no program.txt or plan.txt)", outdir.c_str());
    // first_line takes off the line end that prepare_outdir puts after the name.
    Sweep sweep = program_of_sweep(argv0, first_line(program));
    sweep.plan_bytes = plan;
    sweep.outdir = absolute_folder(outdir);
    expand(sweep, (outdir / "plan.txt").string());
    return sweep;
}

void prepare_outdir(const Sweep& sweep)
{
    const fs::path& out = sweep.outdir;
    std::error_code error;
    if (fs::exists(out / "program.txt", error))
        return;
    fs::create_directories(out, error);
    if (error)
        file_failed("create", out.c_str(), error.value());
    // program.txt goes last because its presence marks the folder as prepared: a process that
    // finds it can expect plan.txt and version.txt beside it.
    write_whole(out / "plan.txt", sweep.plan_bytes);
    write_whole(out / "version.txt", sweep.version);
    write_whole(out / "program.txt", sweep.program + "\n");
}

// Indexes count from 0 and run numbers from 1, so index 0 is run 1. The number of runs goes into
// the name too, so the plan must be expanded before this is called.
std::string run_folder(const Sweep& sweep, std::size_t index)
{
    return run_name(static_cast<std::int64_t>(index) + 1, static_cast<std::int64_t>(sweep.plan.runs.size()));
}

// Takes the indexes from first up to but not including end, cut to the plan: with 10 runs, first 8
// and end 20 give 8 and 9. A first past the plan gives an empty list.
std::vector<std::size_t> runs_to_do(const Sweep& sweep, bool retry_failed, std::size_t first, std::size_t end)
{
    std::vector<std::size_t> todo;
    std::error_code error;
    for (std::size_t i = first; i < std::min(end, sweep.plan.runs.size()); ++i) {
        std::string name = run_folder(sweep, i);
        if (fs::exists(sweep.outdir / name, error))
            continue;
        // A recorded failure counts as dealt with unless retry_failed is set; a complete run is
        // skipped either way.
        if (!retry_failed && fs::exists(sweep.outdir / "failed" / name, error))
            continue;
        todo.push_back(i);
    }
    return todo;
}

// Returns the complete runs whose version differs from `version`, and adds to `damaged` what is
// wrong with result files; neither keeps the table from being written. Only a run that is neither
// complete nor failed does.
std::vector<std::string> write_runs_table(const Sweep& sweep, const std::string& version,
                                          std::vector<std::string>& damaged)
{
    std::string table = "run";
    for (const AnswerItem& answer : sweep.answers)
        table += "\t" + answer.column;
    table += "\tstatus";
    for (const std::string& column : sweep.headlines)
        table += "\t" + column;
    table += "\n";
    std::vector<std::string> missing, other_version;
    std::error_code error;
    for (std::size_t i = 0; i < sweep.plan.runs.size(); ++i) {
        const std::vector<std::string>& items = sweep.plan.runs[i];
        std::string name = run_folder(sweep, i);
        std::string line = std::to_string(i + 1);
        // The sample count is picked out of the run's own answers for headline_values; it stays 0
        // where no answer is marked as the samples.
        std::int64_t samples = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            line += "\t" + items[k];
            if (sweep.answers[k].samples)
                samples = std::atoll(items[k].c_str());
        }
        std::vector<std::string> values;
        std::string status;
        // The complete folder is looked at first, so a run that failed once and later succeeded is
        // entered as complete even if its failure record is still there.
        if (fs::is_directory(sweep.outdir / name, error)) {
            std::string run_version;
            // A version.txt that cannot be read counts as another version; the run still gets its
            // line.
            if (!read_bytes(sweep.outdir / name / "version.txt", run_version) || run_version != version)
                other_version.push_back(name + " (" + first_line(run_version) + ")");
            std::string damage;
            values = headline_values(sweep.headline, (sweep.outdir / name).string(), samples, damage);
            // A complete run whose result file is damaged counts as failed, as a file
            // that could not be written does (status 1).
            status = damage.empty() ? "0" : "1";
            if (!damage.empty())
                damaged.push_back(damage);
        } else if (read_bytes(sweep.outdir / "failed" / name / "status.txt", status)) {
            status = first_line(status);
            // One empty field per headline keeps the line as long as the header.
            values.assign(sweep.headlines.size(), "");
        } else {
            missing.push_back(name);
            continue;
        }
        line += "\t" + status;
        for (const std::string& value : values)
            line += "\t" + value;
        table += line + "\n";
    }
    // Checked after the whole loop so that the message can count the missing runs, and before the
    // write, so an earlier runs.tsv stays as it was.
    if (!missing.empty())
        fail(EXIT_FILE_FAILED, "%zu of %zu runs in %s are not done:%s; no runs.tsv written", missing.size(),
             sweep.plan.runs.size(), sweep.outdir.c_str(), some_names(missing).c_str());
    write_whole(sweep.outdir / "runs.tsv", table);
    return other_version;
}

std::string answers_line(const std::vector<std::string>& items)
{
    std::string line;
    for (const std::string& item : items)
        line += (line.empty() ? "" : " ") + item;
    return line;
}

// False for every outcome but a full read, so a caller cannot tell a missing file from one that
// was refused.
bool read_bytes(const fs::path& path, std::string& bytes)
{
    return read_regular_file(AT_FDCWD, path.string(), SMALL_FILE_LIMIT, bytes).outcome == FileOutcome::read;
}

// Writes a hidden file beside the target and renames it into place, so a reader finds the old
// content or the whole new one. The part file lies in the same folder because a rename cannot
// cross file systems.
void write_whole(const fs::path& path, const std::string& bytes)
{
    // Named for this process, so that two processes writing the same file do not share it.
    std::string part_name = ".";
    part_name += path.filename().string();
    part_name += ".part." + host_name() + "." + std::to_string(getpid());
    fs::path part = path.parent_path() / part_name;
    // Created anew, never through a link or a file that stands at the name: one left by
    // a process of the same id is removed first (the name itself, not what it leads to).
    int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && unlink(part.c_str()) == 0)
        fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        file_failed("create", part.c_str(), errno);
    std::size_t written = 0;
    // write may take fewer bytes than it is given, so the loop goes on from where it stopped; a
    // call interrupted by a signal is simply made again.
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, since close may overwrite errno.
            int error = errno;
            close(fd);
            file_failed("write", part.c_str(), error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so this is checked before the rename
    // replaces the good file.
    if (close(fd) != 0)
        file_failed("close", part.c_str(), errno);
    if (std::rename(part.c_str(), path.c_str()) != 0)
        file_failed("rename into", path.c_str(), errno);
}

// Each name brings its own leading space, to follow the colon in the message. Ten names are listed
// in full; with twelve, the first ten are followed by " ...".
std::string some_names(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t k = 0; k < names.size() && k < 10; ++k)
        text += " " + names[k];
    return names.size() > 10 ? text + " ..." : text;
}
