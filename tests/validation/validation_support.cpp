/*
 * Runs the simulation programs as child processes in scratch folders, parses the files and console
 * text they leave, and judges the figures against the theory by z-scores, bands and distribution
 * tests. A Validation collects parameter values and checks, each check being a function of those
 * values. run() evaluates the checks at the entered values, then teeth() evaluates them again with
 * parameters moved, to show that a wrong parameter would be noticed. Two environment variables,
 * read once into a shared Modes, shift the seeds or move one parameter of the theory. Parameters
 * and checks must be declared before run(), which walks the lists as they stand.
 */
#include "validation_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "random.h"
#include "theory/bands.h"

// The formulas of the theory, by their own names.
using namespace theory;

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Starts `binary` with no argument in `folder`, `answers` on its standard input through
// a pipe, its standard output and error into `out` and `err`; returns its exit status
// (128 + N for a signal N).
int spawn(const std::string& binary, const fs::path& folder, const std::string& answers, const fs::path& out,
          const fs::path& err)
{
    // A program that exits before reading its answers closes the pipe: the write then
    // fails instead of killing the test.
    static const bool ignore_broken_pipes = [] {
        // The setting holds for the whole process, so setting it once is enough. An ignored signal
        // stays ignored across exec, so the children start with SIGPIPE ignored too.
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignore_broken_pipes;
    int input[2];
    // Close-on-exec matters for the write end: a child holding its own copy would never see the
    // end of its standard input.
    if (pipe2(input, O_CLOEXEC) != 0)
        return -1;
    // Opened here, before the child changes folder, so the paths are resolved from the test's own
    // working folder.
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // posix_spawn, not fork: the test may hold millions of jumps, whose pages a fork
    // would have to map again for every run.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so descriptors 0, 1 and 2 survive the exec while
    // the originals close themselves.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    // Files the program opens by relative name land in `folder`; the test's own working folder
    // does not change.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char* const arguments[] = {const_cast<char*>(binary.c_str()), nullptr};
    pid_t child = -1;
    // posix_spawn returns an error number and leaves `child` unspecified on failure, hence the
    // reset to -1 that the code below tests.
    if (posix_spawn(&child, binary.c_str(), &actions, nullptr, arguments, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the read end closed, the child is the only reader. If it exits
    // early, the write below fails at once instead of blocking on a full pipe.
    close(input[0]);
    close(out_fd);
    close(err_fd);
    const char* data = answers.data();
    std::size_t left = answers.size();
    // write may take part of the data, so the loop goes on from where it stopped. An error drops
    // the remaining answers, and the child's exit status and output are left to tell the story.
    while (child > 0 && left > 0) {
        ssize_t written = write(input[1], data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // This must come before waitpid: a child that reads to the end of its input would otherwise
    // wait for more, and the parent would wait for the child.
    close(input[1]);
    if (child < 0)
        return -1;
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

} // namespace

// The console and error texts go beside the run folder, not into it, so the folder holds just what
// the program wrote. path_values_at relies on this layout when it removes the parent of `folder`.
RunResult run_dialogue(const std::string& program, const std::string& answers)
{
    fs::path root = scratch_folder();
    fs::path folder = root / "run";
    fs::create_directory(folder);
    RunResult run;
    run.status = spawn(program_path(program), folder, answers, root / "console", root / "errors");
    run.console = read_file(root / "console");
    run.errors = read_file(root / "errors");
    run.folder = folder;
    // A nonzero status or any text on standard error marks the test as failed, but the run is
    // still returned, so callers must bear missing or short files.
    EXPECT_EQ(run.status, 0) << program << " " << answers << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << program << " " << answers;
    return run;
}

// One row per line, with an empty row for a blank line, so a row's index is its line number from
// 0. Callers that look up a grid cell by index depend on this.
std::vector<std::vector<double>> read_rows(const fs::path& file)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        // A field that is not a number ends its row; the numbers before it are kept.
        for (double x; fields >> x;)
            row.push_back(x);
        rows.push_back(row);
    }
    return rows;
}

// Rows too short for the column are skipped, so the result can be shorter than the file and its
// indexes need not match line numbers.
std::vector<double> read_column(const fs::path& file, std::size_t column)
{
    std::vector<double> values;
    for (const auto& row : read_rows(file))
        if (row.size() > column)
            values.push_back(row[column]);
    return values;
}

// Reads the first two numbers of each line by walking one buffer with strtod, without building a
// row per line. Each line needs both numbers, because strtod skips newlines as white space and
// would take the second from the next line.
Pairs read_pairs(const fs::path& file)
{
    std::string text = read_file(file);
    EXPECT_FALSE(text.empty() || text.starts_with("<missing ")) << "cannot read " << file;
    Pairs pairs;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        char* after = nullptr;
        double a = std::strtod(p, &after);
        // Nothing more to convert, as with blank lines at the end of the text. Without this break
        // such a tail would add a pair of zeros.
        if (after == p)
            break;
        double b = std::strtod(after, &after);
        pairs.first.push_back(a);
        pairs.second.push_back(b);
        p = after;
        // Further columns are ignored. After a last line without a newline, p ends one past `end`,
        // and the loop condition stops there.
        while (p < end && *p != '\n')
            ++p;
        ++p;
    }
    return pairs;
}

// Takes the whole number after each colon, starting from the last "seed" in the text, or from the
// beginning if there is none. For example "seed: 5 size: 12" gives {5, 12}. A colon with no number
// after it gives 0, so the positions of later items hold.
std::vector<long> console_items(const std::string& console)
{
    std::size_t after = console.rfind("seed");
    std::string items = console.substr(after == std::string::npos ? 0 : after);
    std::vector<long> values;
    for (std::size_t at = items.find(':'); at != std::string::npos; at = items.find(':', at + 1))
        values.push_back(std::strtol(items.c_str() + at + 1, nullptr, 10));
    return values;
}

// Counts newline characters, so a last line without one is not counted.
long count_lines(const fs::path& file)
{
    std::string text = read_file(file);
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// The keys that parameter() accepts and VALIDATION_PERTURB may name. It must stay above
// MODES_READ: initialisation within a file runs from top to bottom, and reading the modes searches
// this list.
const std::vector<std::string> PERTURBATION_KEYS = {"lambda", "mu", "b",    "d",    "a",    "K",    "N",    "T",
                                                    "N0",     "p(0)", "p(1)", "p(2)", "p(3)", "q(0)", "q(2)", "q(3)"};

namespace {

// The two modes as the environment sets them.
struct Modes {
    // 0 stands for no salt and leaves the seeds unshifted.
    long salt = 0;
    bool perturbed = false;
    std::string key;
    double relative = 0.0;
};

// Can run while the program's static objects are still being initialised, where an exception would
// end in std::terminate; exit gives a readable line and status 2 instead.
[[noreturn]] void refuse_mode(const std::string& line)
{
    std::fprintf(stderr, "validation: %s\n", line.c_str());
    std::exit(2);
}

// An unset variable leaves its mode off, while one that is set but malformed ends the program
// rather than being ignored.
Modes read_modes()
{
    Modes modes;
    if (const char* text = std::getenv("VALIDATION_SALT")) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old value would
        // look like a failure.
        errno = 0;
        long salt = std::strtol(text, &end, 10);
        if (*text == '\0' || *end != '\0' || errno != 0 || salt < 1 || salt > MAX_SALT)
            refuse_mode(std::string("VALIDATION_SALT: ") + text + " is not a whole number from 1 to " +
                        std::to_string(MAX_SALT) + " (0 and every salt past it repeat seeds already drawn)");
        modes.salt = salt;
    }
    if (const char* mode = std::getenv("VALIDATION_PERTURB")) {
        std::string text = mode;
        // The text is split at the last '=': "p(0)=0.01" gives the key p(0) and a move of +1%.
        std::size_t equals = text.rfind('=');
        std::string key = text.substr(0, equals);
        if (equals == std::string::npos || std::find(PERTURBATION_KEYS.begin(), PERTURBATION_KEYS.end(), key) ==
                                               PERTURBATION_KEYS.end()) {
            std::string known;
            for (const auto& k : PERTURBATION_KEYS)
                known += " " + k;
            refuse_mode("VALIDATION_PERTURB: " + text + " names no parameter key of the validation (KEY=REL, KEY one of" +
                        known + ")");
        }
        const char* number = text.c_str() + equals + 1;
        char* end = nullptr;
        double relative = std::strtod(number, &end);
        // strtod accepts "inf" and "nan" and turns 1e999 into infinity, so being fully parsed is
        // not enough.
        if (*number == '\0' || *end != '\0' || !std::isfinite(relative))
            refuse_mode("VALIDATION_PERTURB: " + text + ": the move " + number + " is not a finite number");
        modes.perturbed = true;
        modes.key = key;
        modes.relative = relative;
    }
    return modes;
}

// The static is initialised on the first call, so the environment is read once and later changes
// to it have no effect.
const Modes& modes()
{
    static const Modes read = read_modes();
    return read;
}

// Read as the test program starts, so that a refused mode ends it before any run.
const bool MODES_READ = (modes(), true);

} // namespace

// Each salt shifts the index by 2^20 before spreading: i = 5 with salt 2 becomes 2097157. Indexes
// below 2^20 therefore do not overlap between salts until the 31-bit mask wraps, at salt 2048.
std::int32_t validation_seed(int i)
{
    return spread_seed(static_cast<std::int32_t>((i + modes().salt * (1L << 20)) & 0x7FFFFFFFL));
}

// A z-score needs a positive standard error as well as finite numbers; the other kinds carry their
// verdict in the p-value, so that is what must be finite.
bool sound(const Check& check)
{
    if (check.kind == CheckKind::Z_SCORE)
        return std::isfinite(check.standard_error) && check.standard_error > 0.0 && std::isfinite(check.statistic);
    return std::isfinite(check.p_value) && std::isfinite(check.statistic);
}

// Soundness comes first, so a check with NaN or infinite numbers counts as failed whatever
// check_passes would make of it.
bool holds(const Check& check)
{
    return sound(check) && check_passes(check);
}

// The line is printed for passing checks too, and flushed so that it is kept if the process later
// dies.
void report_check(const std::string& name, const Check& check)
{
    char line[512];
    const char* label = check.kind == CheckKind::Z_SCORE ? "z" : check.kind == CheckKind::CHI_SQUARE ? "chi2" : "D";
    std::snprintf(line, sizeof line, "%s: expected %.6g observed %.6g s.e. %.3g %s %.4g p %.3g%s", name.c_str(),
                  check.expected, check.observed, check.standard_error, label, check.statistic, check.p_value,
                  holds(check) ? "" : sound(check) ? "  FAILS" : "  FAILS (not a sound check)");
    std::printf("[check] %s\n", line);
    std::fflush(stdout);
    EXPECT_TRUE(holds(check)) << line;
}

// ---- Bands ----

double passing_level()
{
    // The bands get the same two-sided coverage as the z test; a bound of 1.96, for instance,
    // would give about 0.95.
    return 1.0 - normal_two_sided_p(PASSING_Z);
}

namespace {

// A check whose value left the band fails, its z raised to the passing bound if need be.
Check held_to(Check check, const Band& band)
{
    // The comparison is negated so that a NaN observation also counts as outside. The sign follows
    // the side the value lies on, and a statistic already past the bound keeps its size.
    if (!(check.observed >= band.low && check.observed <= band.high) && std::fabs(check.statistic) < PASSING_Z)
        check.statistic = std::copysign(PASSING_Z, check.observed - check.expected);
    return check;
}

} // namespace

// The count must satisfy both the z test and the binomial band. held_to compares `observed` with
// the band, so the two must be in the same unit.
Check share_band_check(long count, long n, double q)
{
    return held_to(share_check(count, n, q), binomial_share_band(q, n, passing_level()));
}

// `variance` is that of one sample: 4 with n = 10000 gives a standard error of 0.02. n is a double
// because callers also pass expected counts, such as S times the probability of being alive.
Check mean_band_check(double observed, double mean, double variance, double n)
{
    return held_to(z_check(mean, observed, std::sqrt(variance / n)), mean_band(mean, variance, n, passing_level()));
}

// ---- Validation ----

namespace {

// The move of a check when a parameter moves: for a z-score, how many standard errors its
// z moves; for a distribution test, nothing but its p-value.
double z_shift(const Check& clean, const Check& moved)
{
    if (clean.kind != CheckKind::Z_SCORE || !sound(moved))
        return 0.0;
    return std::fabs(moved.statistic - clean.statistic);
}

// Seen strongly: moved by eight standard errors, or a distribution test driven below
// p = 1e-4. A move that leaves the check without sound numbers is not seen.
bool strongly_seen(const Check& clean, const Check& moved)
{
    // teeth() asks for this together with a failed holds(): an unsound check does fail, but it
    // proves nothing about the parameter.
    if (!sound(moved))
        return false;
    if (clean.kind == CheckKind::Z_SCORE)
        return z_shift(clean, moved) >= 8.0;
    return !(moved.p_value >= PASSING_P);
}

// Small fractions get a third decimal: 0.0005 prints as 0.050%, 0.004 as 0.40%.
std::string percent(double relative)
{
    char text[32];
    if (!std::isfinite(relative))
        return "-";
    std::snprintf(text, sizeof text, relative < 0.001 ? "%.3f%%" : "%.2f%%", 100.0 * relative);
    return text;
}

} // namespace

// The salt goes into the name so that the output of differently salted runs can be told apart.
Validation::Validation(std::string name) : name_(std::move(name))
{
    if (modes().salt != 0)
        name_ += " (salt " + std::to_string(modes().salt) + ")";
}

// Declare a key once: a second call replaces the value but lists the key again, and teeth() would
// go through it twice.
void Validation::parameter(const std::string& key, double value, bool whole)
{
    EXPECT_NE(std::find(PERTURBATION_KEYS.begin(), PERTURBATION_KEYS.end(), key), PERTURBATION_KEYS.end())
        << name_ << ": the key " << key << " is missing from PERTURBATION_KEYS";
    values_[key] = value;
    whole_[key] = whole;
    keys_.push_back(key);
}

// The key is moved and reported like the others, but teeth() does not demand that this set see it.
void Validation::parameter_seen_elsewhere(const std::string& key, double value, const std::string& where,
                                          bool whole)
{
    parameter(key, value, whole);
    elsewhere_[key] = where;
}

// The key gets no value, so it is never moved, and a theory function that looks it up in Values
// will not find it.
void Validation::unseen(const std::string& key, const std::string& reason)
{
    unseen_.emplace_back(key, reason);
}

// `evaluate` runs later and many times, with different values, so it must own or share whatever it
// captures. The empty last member is the clean result, which run() fills in.
void Validation::check(const std::string& quantity, const std::vector<std::string>& covers,
                       std::function<Check(const Values&)> evaluate)
{
    checks_.push_back({quantity, covers, std::move(evaluate), {}});
}

Values Validation::moved(const std::string& key, double relative) const
{
    Values v = values_;
    double& x = v[key];
    if (whole_.at(key)) {
        // A whole number moves by at least 1: N0 = 5 at 1% rounds to 0 and so becomes 6 or 4,
        // while 500 moves by 5.
        double step = std::max(1.0, std::round(std::fabs(x * relative)));
        x += relative > 0 ? step : -step;
    } else {
        x *= 1.0 + relative;
    }
    return v;
}

// The simulations have already run at the entered values. A perturbation changes the theory alone,
// so it shows whether the checks fail when they ought to. A set without the named key runs as
// usual.
void Validation::run()
{
    Values used = values_;
    bool perturbed = false;
    if (modes().perturbed && values_.count(modes().key)) {
        const std::string& key = modes().key;
        used = moved(key, modes().relative);
        perturbed = true;
        std::printf("[mode] %s: the theory taken at %s = %.17g, moved by %+g from the entered %.17g\n",
                    name_.c_str(), key.c_str(), used[key], modes().relative, values_[key]);
    }
    for (auto& entry : checks_) {
        // Kept in the entry because teeth() measures every move from this result.
        entry.clean = entry.evaluate(used);
        report_check(name_ + " " + entry.quantity, entry.clean);
    }
    for (const auto& [key, reason] : unseen_)
        std::printf("[unseen] %s: %s: %s\n", name_.c_str(), key.c_str(), reason.c_str());
    // Under a perturbation the clean results belong to the moved theory and are no baseline for
    // the moves.
    if (!perturbed)
        teeth();
    std::fflush(stdout);
}

// Evaluates the theory again, without new simulations, in three passes: each parameter up and
// down, probability moved between entries of one law, and a summary table. The results under a key
// are stored in the order of checks_, so up[key][c] belongs to checks_[c].
void Validation::teeth()
{
    // shifts[check][key] at +1% and -1%, and the moved checks themselves.
    const std::size_t n = checks_.size();
    std::map<std::string, std::vector<Check>> up, down;
    for (const auto& key : keys_) {
        Values plus = moved(key, 0.01), minus = moved(key, -0.01);
        for (const auto& entry : checks_) {
            up[key].push_back(entry.evaluate(plus));
            down[key].push_back(entry.evaluate(minus));
        }
    }
    for (const auto& key : keys_) {
        const char* step = whole_.at(key) ? "by 1" : "by 1%";
        bool covered = false;
        // Each direction has to be seen by itself. Within one direction, the failing check and the
        // strongly moved one may be different checks.
        for (int sign : {+1, -1}) {
            const std::vector<Check>& at = sign > 0 ? up[key] : down[key];
            bool fails = false, strong = false;
            std::string seen;
            for (std::size_t c = 0; c < n; ++c) {
                const auto& entry = checks_[c];
                // Other checks were evaluated too, but count only for the table below.
                if (std::find(entry.covers.begin(), entry.covers.end(), key) == entry.covers.end())
                    continue;
                covered = true;
                fails = fails || !holds(at[c]);
                strong = strong || strongly_seen(entry.clean, at[c]);
                char text[256];
                if (entry.clean.kind == CheckKind::Z_SCORE)
                    std::snprintf(text, sizeof text, "; %s z %.2f -> %.2f", entry.quantity.c_str(),
                                  entry.clean.statistic, at[c].statistic);
                else
                    std::snprintf(text, sizeof text, "; %s p %.2g -> %.2g", entry.quantity.c_str(),
                                  entry.clean.p_value, at[c].p_value);
                seen += text;
            }
            auto other = elsewhere_.find(key);
            if (other != elsewhere_.end()) {
                std::printf("[teeth] %s: %s %s %s: required of %s%s\n", name_.c_str(), key.c_str(),
                            sign > 0 ? "up" : "down", step, other->second.c_str(), seen.c_str());
                continue;
            }
            // Coverage does not depend on the sign, so the second direction is skipped and the
            // expectation after the loop reports the gap once.
            if (!covered)
                break;
            std::printf("[teeth] %s: %s %s %s%s%s\n", name_.c_str(), key.c_str(), sign > 0 ? "up" : "down", step,
                        seen.c_str(), fails && strong ? "" : "  NOT SEEN");
            EXPECT_TRUE(fails && strong) << name_ << ": " << key << (sign > 0 ? " up " : " down ") << step
                                         << " is not seen strongly by the checks that cover it";
        }
        EXPECT_TRUE(covered || elsewhere_.count(key)) << name_ << ": no check covers " << key;
    }
    // Probability moved within a law: 1% of each entered entry into each other one of the
    // same law, the rest of the law (p(4) among it) left as it is. A move between two
    // entries this set must see has to fail a check that covers either of them, by eight
    // standard errors.
    for (const auto& from : keys_)
        for (const auto& into : keys_) {
            // Keeps pairs of the form p(0), p(2) with the same letter; keys such as T or lambda
            // drop out. Pairs are ordered, so both p(0) into p(2) and p(2) into p(0) are tried.
            if (from == into || from.size() != 4 || into.size() != 4 || from[0] != into[0] ||
                (from[0] != 'p' && from[0] != 'q') || from[1] != '(' || into[1] != '(')
                continue;
            Values v = values_;
            // With p(0) = 0.3 and p(2) = 0.4, 0.003 moves and leaves 0.297 and 0.403. The sum is
            // unchanged, which is why the entry computed as the remainder stays put.
            double share = 0.01 * v[from];
            v[from] -= share;
            v[into] += share;
            bool fails = false, strong = false;
            std::string seen;
            for (const auto& entry : checks_) {
                auto covers = [&](const std::string& key) {
                    return std::find(entry.covers.begin(), entry.covers.end(), key) != entry.covers.end();
                };
                if (!covers(from) && !covers(into))
                    continue;
                Check at = entry.evaluate(v);
                fails = fails || !holds(at);
                strong = strong || strongly_seen(entry.clean, at);
                char text[256];
                if (entry.clean.kind == CheckKind::Z_SCORE)
                    std::snprintf(text, sizeof text, "; %s z %.2f -> %.2f", entry.quantity.c_str(), entry.clean.statistic,
                                  at.statistic);
                else
                    std::snprintf(text, sizeof text, "; %s p %.2g -> %.2g", entry.quantity.c_str(), entry.clean.p_value,
                                  at.p_value);
                seen += text;
            }
            // Demanded only if this set answers for both entries and some check covers one of
            // them; `seen` is empty when none does.
            bool required = !elsewhere_.count(from) && !elsewhere_.count(into) && !seen.empty();
            std::printf("[teeth] %s: 1%% of %s into %s%s%s%s\n", name_.c_str(), from.c_str(), into.c_str(),
                        required ? "" : ": not required of this set", seen.c_str(),
                        !required || (fails && strong) ? "" : "  NOT SEEN");
            EXPECT_TRUE(!required || (fails && strong))
                << name_ << ": 1% of " << from << " moved into " << into << " is not seen strongly";
        }
    // The table: for every check, the move in standard errors of each parameter's 1%
    // change (a whole number's change by 1), with the error that moves it by eight
    // standard errors (from its move at 1%, which is linear to first order), or the
    // p-value a distribution test reaches at 1%.
    for (std::size_t c = 0; c < n; ++c) {
        const auto& entry = checks_[c];
        std::string sees;
        for (const auto& key : keys_) {
            const Check& a = up[key][c];
            const Check& b = down[key][c];
            std::string item;
            if (entry.clean.kind == CheckKind::Z_SCORE) {
                // The weaker direction is shown, so the table does not overstate a check. Moves
                // under half a standard error are left out.
                double shift = std::min(z_shift(entry.clean, a), z_shift(entry.clean, b));
                if (shift < 0.5)
                    continue;
                // The move of the smaller direction in standard errors, and for a real
                // parameter the error that moves the check by eight (linear to first order).
                char text[64];
                // A shift of 20 at 1% gives 0.01 * 8 / 20 = 0.004, printed as 0.40%. A whole
                // number cannot move by a fraction, so it gets the shift alone.
                if (whole_.at(key))
                    std::snprintf(text, sizeof text, " ±1: %.1f", shift);
                else
                    std::snprintf(text, sizeof text, " %.1f (%s)", shift, percent(0.01 * 8.0 / shift).c_str());
                item = key + text;
            } else {
                // The larger p-value is the weaker direction; it is listed only when below 0.01.
                double p = std::max(a.p_value, b.p_value);
                if (!(p < 0.01))
                    continue;
                char text[64];
                std::snprintf(text, sizeof text, " p %.1g at %s", p, whole_.at(key) ? "±1" : "±1%");
                item = key + text;
            }
            sees += (sees.empty() ? "" : ", ") + item;
        }
        std::string covers;
        for (const auto& key : entry.covers)
            covers += (covers.empty() ? "" : " ") + key;
        char clean[32];
        std::snprintf(clean, sizeof clean, entry.clean.kind == CheckKind::Z_SCORE ? "z %.2f" : "p %.2g",
                      entry.clean.kind == CheckKind::Z_SCORE ? entry.clean.statistic : entry.clean.p_value);
        std::printf("[table] %s | %s | %s | %s | %s\n", name_.c_str(), entry.quantity.c_str(),
                    covers.empty() ? "-" : covers.c_str(), clean, sees.empty() ? "-" : sees.c_str());
    }
}

// ---- Shared checks ----

void declare_initial_size(Validation& v, int N0)
{
    // From N0 = 1 the step down leaves 0 individuals, so the demand is left to other sets. teeth()
    // still evaluates that move, so the theory functions must accept N0 = 0.
    if (N0 > 1)
        v.parameter("N0", N0, true);
    else
        v.parameter_seen_elsewhere("N0", N0, "the sets from more than one individual", true);
}

// `recorded_times` holds just the samples that recorded a time, while S counts them all. G_of
// builds the distribution function for given values, not yet divided by the share that records at
// all, which recorded_of gives.
void check_recorded_times(Validation& v, const std::string& name, const std::vector<std::string>& covers,
                          std::vector<double> recorded_times, long S,
                          std::function<std::function<double(double)>(const Values&)> G_of,
                          std::function<double(const Values&)> recorded_of, const std::vector<double>& times)
{
    std::sort(recorded_times.begin(), recorded_times.end());
    // The check functions outlive this call and may be copied; sharing the sorted times avoids a
    // copy in each.
    auto shared = std::make_shared<std::vector<double>>(std::move(recorded_times));
    for (double t : times) {
        // The small margin counts times equal to t up to rounding.
        long count = std::upper_bound(shared->begin(), shared->end(), t + 1e-9) - shared->begin();
        char label[64];
        std::snprintf(label, sizeof label, " share recorded by %.3f", t);
        // The law is taken half of 0.001 beyond t, so a time rounded down to t at three decimals
        // is counted on both sides.
        v.check(name + label, covers,
                [=](const Values& x) { return share_band_check(count, S, G_of(x)(t + 0.0005)); });
    }
    long recorded = static_cast<long>(shared->size());
    v.check(name + " share recorded", covers,
            [=](const Values& x) { return share_band_check(recorded, S, recorded_of(x)); });
    // The sample holds recorded times only, so the law is divided by the share recorded: G(t) =
    // 0.3 with a limit of 0.6 compares as 0.5.
    v.check(name + " recorded times (KS)", covers, [=](const Values& x) {
        auto G = G_of(x);
        double limit = recorded_of(x);
        // No time is negative: below 0 the law is 0, whatever a closed form gives there.
        return kolmogorov_check(*shared, [&](double t) { return t < 0.0 ? 0.0 : G(t) / limit; });
    });
}

// For each pair of entries, tests the share of one among the two. Shares of 0.2 and 0.3 give 0.4,
// whatever the other entries are, so a check covers just the two keys it compares.
void check_pair_shares(Validation& v, const std::string& what, char letter, const std::vector<int>& entries,
                       const std::vector<long>& counts, std::function<std::vector<double>(const Values&)> pi_of)
{
    for (std::size_t a = 0; a < entries.size(); ++a)
        for (std::size_t b = a + 1; b < entries.size(); ++b) {
            const int k = entries[a], j = entries[b];
            // `counts` and the result of pi_of are indexed by the entry itself, not by its
            // position in `entries`, so both must reach the largest entry.
            const long of_k = counts[k], both = counts[k] + counts[j];
            auto key = [&](int i) { return std::string(1, letter) + "(" + std::to_string(i) + ")"; };
            v.check(what + " of " + std::to_string(k) + " among those of " + std::to_string(k) + " or " +
                        std::to_string(j),
                    {key(k), key(j)}, [=](const Values& x) {
                        std::vector<double> pi = pi_of(x);
                        return share_band_check(of_k, both, pi[k] / (pi[k] + pi[j]));
                    });
        }
}

// `answers` comes without the seed and the final newline, which are added for each run. A run that
// leaves no path is reported and skipped, so the result can be shorter than `seeds`.
std::vector<double> path_values_at(const std::string& program, const std::string& answers, double T, int seeds)
{
    std::vector<double> values;
    for (int i = 1; i <= seeds; ++i) {
        RunResult run = run_dialogue(program, answers + " " + std::to_string(validation_seed(i)) + "\n");
        Pairs rows = read_pairs(run.folder / "samplex.dat");
        // Removes the whole scratch folder, console texts included, once the path is in memory;
        // otherwise the folders would pile up over many seeds.
        fs::remove_all(run.folder.parent_path());
        std::size_t lines = rows.first.size();
        if (lines == 0) {
            ADD_FAILURE() << program << " seed " << validation_seed(i) << " left no path";
            continue;
        }
        // If the last line's time has reached T, the value comes from the line before it: with
        // times 0, 1.2, 5 and T = 5, the one at 1.2. A path that stopped earlier keeps its last
        // value.
        if (lines >= 3 && rows.first.back() >= T)
            values.push_back(rows.second[lines - 2]);
        else
            values.push_back(rows.second.back());
    }
    return values;
}

// Cell k counts samples of size k, and one extra cell takes everything past the table, matched
// with mass_above. With three entries in `law`, a sample of 7 falls in cell 3.
Check law_check(const std::vector<double>& samples, const std::vector<double>& law, double mass_above)
{
    std::size_t cells = law.size() + 1;
    std::vector<double> observed(cells, 0.0);
    std::vector<double> expected(cells, 0.0);
    double n = static_cast<double>(samples.size());
    for (double x : samples) {
        // Negative values are sent to cell 0 first, since converting them to an unsigned type is
        // undefined; fractions are cut off.
        std::size_t k = x < 0.0 ? 0 : static_cast<std::size_t>(x);
        observed[std::min(k, cells - 1)] += 1.0;
    }
    for (std::size_t k = 0; k < law.size(); ++k)
        expected[k] = n * law[k];
    expected[cells - 1] = n * mass_above;
    return chi_square_check(observed, expected);
}

#include "jumps.h"
#include "theory/uniform_grid.h"

// Compares the number of jumps of one kind with pi times the integrated rate over E, the mean of
// the grid's exponential draws. The variance adds the choice of kind, pi(1 - pi), to the spread of
// the waiting times, pi^2 V / E^2. If V equals E^2, as for an exact exponential, the two sum to
// pi: 1000 jumps at pi = 0.2 give 1000 * (0.16 + 0.04) = 200.
Check jump_kind_check(long observed, long jumps, double pi, double integrated_rate)
{
    double E = grid_exponential_mean();
    double V = grid_exponential_second_moment() - E * E;
    double variance = static_cast<double>(jumps) * (pi * (1.0 - pi) + pi * pi * V / (E * E));
    return z_check(pi * integrated_rate / E, static_cast<double>(observed), std::sqrt(variance));
}
