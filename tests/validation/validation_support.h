#pragma once
// Runs of the real programs for the validation tests, their files read as numbers, and
// the one line every check prints: its name, the expected and observed values, the
// standard error and the z-score (or the test's statistic and p-value).
//
// A model's checks are declared on a Validation: the model's parameters with their
// entered values, and each check as a function of those values, evaluated on samples
// drawn once. Besides the clean evaluation, every parameter is moved by +1% and -1%
// (a whole number by at least 1) and the theory evaluated again on the same samples:
// the checks that declare they cover the parameter must then fail, by at least eight
// standard errors for a z-score, so that a 1% error fails whatever the clean z within
// |z| < 4. The smallest relative error each check detects is found by bisection.
//
// Two modes, by environment variable:
// - VALIDATION_PERTURB=KEY=REL (for example lambda=0.01): the checks are evaluated with
//   that parameter moved by REL instead of at the entered values, so the run shows the
//   checks failing; the teeth are not tested then.
// - VALIDATION_SALT=N: the seeds are drawn from another part of the spread family
//   (validation_seed), so the samples are fresh.
// Both are read once, when a test program starts: a key that is not one of
// PERTURBATION_KEYS, a move that is not a finite number, or a salt that is not a whole
// number from 1 to MAX_SALT is refused with one line, and the program ends with
// status 2 before any test runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "theory/statistics.h"

using theory::Check;

// Runs `program` through a whole dialogue on `answers`, spawned directly (no shell) in
// a fresh scratch folder, and requires a clean success: exit 0 and nothing on standard
// error. The folder holds the run's files; its parent also holds the console output.
RunResult run_dialogue(const std::string& program, const std::string& answers);

// The numbers of a file, line by line: each line split at blanks and tabs. An empty
// line gives an empty row.
std::vector<std::vector<double>> read_rows(const std::filesystem::path& file);

// One column of a file (0 is the first), a row without it skipped.
std::vector<double> read_column(const std::filesystem::path& file, std::size_t column);

// The first two numbers of every line of a file (a path file), read without streams:
// paths run to millions of lines.
struct Pairs {
    std::vector<double> first;
    std::vector<double> second;
};
Pairs read_pairs(const std::filesystem::path& file);

// The values of the console items "%8d:%7d", one per sample, in the console output
// after the dialogue's last prompt (the seed's).
std::vector<long> console_items(const std::string& console);

// The number of lines of a file.
long count_lines(const std::filesystem::path& file);

// Every parameter key a Validation may declare, and so every key VALIDATION_PERTURB
// may name: one list for the whole label.
extern const std::vector<std::string> PERTURBATION_KEYS;

// The i-th seed (1, 2, 3, ...) of a run over many seeds: spread_seed(i), or with
// VALIDATION_SALT=N set, spread_seed(i + N * 2^20). Seeds are drawn for i below 2^20,
// and spread_seed reads 31 bits, so the salts 1 to MAX_SALT are the ones whose seeds
// repeat neither the shipped ones nor one another.
constexpr long MAX_SALT = 2047;
std::int32_t validation_seed(int i);

// A check's record is sound when its numbers can decide it: a z-score with a finite,
// positive standard error and a finite statistic, a distribution test with a p-value
// that is a number. A check that is not sound fails, and a move that makes one unsound
// is not counted as seen.
bool sound(const Check& check);
bool holds(const Check& check);

// Prints the check's line, "name: expected E observed O s.e. S z Z p P" (or the
// statistic in place of z), and fails the test when the check does not pass.
void report_check(const std::string& name, const Check& check);

// The bands the pictures draw, at the level of the checks (|z| < 4 of the normal law),
// as checks: z is the normal score, which the teeth read, and a value outside the band
// fails even where the normal approximation passes it (the exact binomial band keeps
// its skew near 0 and 1).
double passing_level();
// A share count / n against q: binomial_share_band.
Check share_band_check(long count, long n, double q);
// A mean of n samples against the mean and variance of one: mean_band.
Check mean_band_check(double observed, double mean, double variance, double n);

// The parameters of a model by key, as entered (or as moved by the teeth).
using Values = std::map<std::string, double>;
class Validation;

// The initial size as a parameter "N0", a whole number moved by 1; from a single
// individual a move down leaves nobody, which no law describes, so such a set leaves N0
// to the sets from more than one.
void declare_initial_size(Validation& v, int N0);

class Validation {
public:
    // `name` heads every line: the program and its parameter set.
    explicit Validation(std::string name);

    // A parameter of the model. `whole`: an integer, moved by at least 1. A parameter
    // that this set of answers is not meant to see (another set of the same program
    // does, or another test) is moved and tabled like the others, but not required.
    void parameter(const std::string& key, double value, bool whole = false);
    void parameter_seen_elsewhere(const std::string& key, double value, const std::string& where,
                                  bool whole = false);

    // A parameter that no output of the program can see, with the reason; it is listed
    // and not moved.
    void unseen(const std::string& key, const std::string& reason);

    // A check: `quantity` names it, `covers` lists the parameters it must see, and
    // `evaluate` forms it from the parameters' values on the samples already drawn.
    void check(const std::string& quantity, const std::vector<std::string>& covers,
               std::function<Check(const Values&)> evaluate);

    // Evaluates every check (clean, or in the perturbed mode), then the teeth: each
    // covered parameter at +1% and -1%, and the smallest error each check sees.
    void run();

    const Values& values() const { return values_; }

private:
    struct Entry {
        std::string quantity;
        std::vector<std::string> covers;
        std::function<Check(const Values&)> evaluate;
        Check clean;
    };
    Values moved(const std::string& key, double relative) const;
    void teeth();

    std::string name_;
    Values values_;
    std::vector<std::string> keys_;
    std::map<std::string, bool> whole_;
    std::map<std::string, std::string> elsewhere_;
    std::vector<std::pair<std::string, std::string>> unseen_;
    std::vector<Entry> checks_;
};

// The times one-value-per-line files record for S samples (extinctions, epidemics),
// printed with three decimals, against G, the probability that a sample records a time
// below t (G need not reach 1: the rest record nothing), and `recorded`, G's limit:
// - for each t of `times` (on the printed grid), the share of the S samples whose
//   printed time is at most t against G(t + 0.0005), the probability of a time that
//   prints at or below t (z-score);
// - the count of recorded times against S * recorded (z-score);
// - the recorded times against G / recorded, Kolmogorov-Smirnov on the printed grid.
// G and `recorded` are formed from the parameters' values, so each is a check of `v`.
void check_recorded_times(Validation& v, const std::string& name, const std::vector<std::string>& covers,
                          std::vector<double> recorded_times, long S,
                          std::function<std::function<double(double)>(const Values&)> G_of,
                          std::function<double(const Values&)> recorded_of, const std::vector<double>& times);

// Probability moved between two entries of a law shows best in their counts alone: for
// each pair of `entries` (k, j) of the law whose keys are LETTER(k), the events of k
// among those of k or j, against the share pi_k / (pi_k + pi_j) of the realised law
// `pi_of`, a check covering both keys. `counts[k]` counts the events of k; `what`
// names them ("jumps", "deaths").
void check_pair_shares(Validation& v, const std::string& what, char letter, const std::vector<int>& entries,
                       const std::vector<long>& counts, std::function<std::vector<double>(const Values&)> pi_of);

// The value held at T by each of `seeds` runs of a path program (seeds validation_seed(1),
// validation_seed(2), ...), from its "samplex.dat": `answers` is the dialogue up to the
// seed. A path alive at T ends with its first jump at or after T, whose first line holds
// the value before it, the value at T; a path whose last line lies before T died out
// then and holds its last value, 0. The times are compared as printed: an extinction
// printed at T itself, less than half a thousandth before it, is taken for one at T.
std::vector<double> path_values_at(const std::string& program, const std::string& answers, double T, int seeds);

// The chi-square check of integer samples against a law P(k), k = 0..largest, with the
// mass above `largest` as one last cell: the samples above it are counted there.
Check law_check(const std::vector<double>& samples, const std::vector<double>& law, double mass_above);

// Remembers the last result of an expensive function of the parameters, so that the
// checks formed from one solution of the theory solve it once per set of values.
template <class Result>
class Memo {
public:
    explicit Memo(std::function<Result(const Values&)> solve) : solve_(std::move(solve)) {}
    const Result& operator()(const Values& values)
    {
        if (!has_ || values != last_) {
            result_ = solve_(values);
            last_ = values;
            has_ = true;
        }
        return result_;
    }

private:
    std::function<Result(const Values&)> solve_;
    Values last_;
    Result result_{};
    bool has_ = false;
};
