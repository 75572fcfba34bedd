/*
 * Turns the text of a run's report into labelled numbers and recognises the program that wrote it.
 * The title line is looked up in a constant table, which gives the program's answer labels and
 * result files; the remaining lines are split into label and number pairs, and each answer label
 * must be among them. take_answers then replaces the rounded numbers of the report by those of the
 * answers file, so it needs a run that read_report has already filled.
 */
#include "run_report.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The last label in each of the lists below, kept once so that they cannot drift apart.
constexpr const char* SEED = "Random number seed";

// The answers as the reports label them, program by program.
constexpr const char* YULE_ANSWERS[] = {"Birth rate", "Time to be simulated", "Initial size of the process", SEED};
// The order matters in these lists: take_answers pairs the first number of answers.txt with the
// first label, and so on. The spelling matters too, since labels are compared with the report's
// character by character.
constexpr const char* GAINLOSS_ANSWERS[] = {"Birth rate", "Death rate", "Time to be simulated",
                                            "Initial size of the process", SEED};
constexpr const char* LOGISTIC_ANSWERS[] = {"Carrying capacity", "Birth rate", "Time to be simulated",
                                            "Initial size of the process", SEED};
constexpr const char* OUTBREAK_ANSWERS[] = {"Carrying capacity", "Birth rate", "Death rate",
                                            "Initial size of the process", SEED};
constexpr const char* DIEOUT_ANSWERS[] = {"Birth rate", "Death rate", "Time to be simulated",
                                          "Initial size of the process", "Limited size for a birth and death process",
                                          "Samples", SEED};
// outbreakfate asks for the initial size before the total, though its report lists the
// total first.
constexpr const char* FATE_ANSWERS[] = {"Birth rate", "Death rate", "Initial size of the process",
                                        "Total population size", "Samples", SEED};
constexpr const char* MARKOV_PATH_ANSWERS[] = {"Rate of an exponential life time", "p(0)", "p(2)", "p(3)",
                                               "Time to be observed", "Initial population size", SEED};
constexpr const char* MARKOV_SAMPLES_ANSWERS[] = {"Rate of an exponential life time", "p(0)", "p(2)", "p(3)",
                                                  "Time to be observed", "Initial population size", "Samples",
                                                  SEED};
// The size limit has another wording here than in DIEOUT_ANSWERS, so the two labels are not
// interchangeable.
constexpr const char* MARKOV_DIEOUT_ANSWERS[] = {"Rate of an exponential life time", "p(0)", "p(2)", "p(3)",
                                                 "Time to be observed", "Initial population size",
                                                 "Size limited to a CBP", "Samples", SEED};
constexpr const char* TWOLAW_ANSWERS[] = {"Carrying capacity", "Rate of an exponential life time", "p(0)", "p(2)",
                                          "p(3)", "q(0)", "q(2)", "q(3)", "Time to be observed",
                                          "Initial population size", "Samples", SEED};
// These programs are given p(1) as well, which the lists of the markov programs do not have.
constexpr const char* LIFESPAN_PATH_ANSWERS[] = {"Exponent of life time dist.", "p(0)", "p(1)", "p(2)", "p(3)",
                                                 "Time to be observed", "Initial population size", SEED};
constexpr const char* LIFESPAN_MEAN_ANSWERS[] = {"Exponent of life time dist.", "p(0)", "p(1)", "p(2)", "p(3)",
                                                 "Time to be observed", "Initial population size", "Samples", SEED};

// A file name does not settle the shape: samplex.dat is a staircase, scaled or event path
// depending on the program, so the shape has to come from the program's own entry.
constexpr ResultFile STAIRCASE[] = {{"samplex.dat", FileShape::staircase_path}};
constexpr ResultFile SCALED[] = {{"samplex.dat", FileShape::scaled_path}};
constexpr ResultFile EXTINCT[] = {{"extinctx.dat", FileShape::ending_times}};
constexpr ResultFile FATE[] = {{"extinctx.dat", FileShape::ending_times}, {"epidemicx.dat", FileShape::ending_times}};
constexpr ResultFile AVERAGE[] = {{"averagex.dat", FileShape::grid_average}};
constexpr ResultFile DIST[] = {{"distx.dat", FileShape::sizes}};
constexpr ResultFile TWOLAW[] = {{"distx.dat", FileShape::sizes},
                                 {"caveragex.dat", FileShape::alive_average},
                                 {"averagex.dat", FileShape::grid_average}};
constexpr ResultFile LIFESPAN_PATH[] = {{"samplex.dat", FileShape::event_path},
                                        {"liferemainx.dat", FileShape::lifetimes},
                                        {"agex.dat", FileShape::lifetimes}};
constexpr ResultFile LIFESPAN_MEAN[] = {{"distx.dat", FileShape::sizes}, {"averagex.dat", FileShape::grid_average}};

// Each entry holds the program's name, its report title, its answer labels and its result files.
// Titles must differ from one another because kind_of_title returns the first match, whereas lists
// may be shared, as markovmean and markovlimit share their answers.
constexpr ProgramKind KINDS[] = {
    {"yulepath", "Simple birth process", YULE_ANSWERS, STAIRCASE},
    {"gainlosspath", "Linear birth and death process", GAINLOSS_ANSWERS, STAIRCASE},
    {"logisticpath", "Pure birth process with carrying capacity", LOGISTIC_ANSWERS, STAIRCASE},
    {"outbreakpath", "Density dependent birth and death epidemic process", OUTBREAK_ANSWERS, STAIRCASE},
    {"gainlossdieout", "Extinction time of linear birth and death process", DIEOUT_ANSWERS, EXTINCT},
    {"outbreakfate", "Epidemic and extinction time of a density-dependent birth and death process", FATE_ANSWERS,
     FATE},
    {"markovpath", "Continuous time branching process", MARKOV_PATH_ANSWERS, STAIRCASE},
    {"markovmean", "Averaged continuous time branching process", MARKOV_SAMPLES_ANSWERS, AVERAGE},
    {"markovdieout", "Extinction time of a continuous time branching process", MARKOV_DIEOUT_ANSWERS, EXTINCT},
    {"markovlimit", "Asymptotic distribution of a CBP", MARKOV_SAMPLES_ANSWERS, DIST},
    {"markovscaled", "Normalized continuous time branching process", MARKOV_PATH_ANSWERS, SCALED},
    {"twolawmean", "Averaged density-dependent CBP: 2-mode case", TWOLAW_ANSWERS, TWOLAW},
    {"lifespanpath", "Age-dependent branching process with Type I,II,or III life time", LIFESPAN_PATH_ANSWERS,
     LIFESPAN_PATH},
    {"lifespanmean", "Averaged age-dependent branching process with Type I,II, or III life times",
     LIFESPAN_MEAN_ANSWERS, LIFESPAN_MEAN},
    {"broodpath", "General branching process with Type I,II,or III life time", LIFESPAN_PATH_ANSWERS, LIFESPAN_PATH},
};

// The carriage return is stripped too, so lines ending in "\r\n" give the same text. A string of
// blanks only gives "".
std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A finite decimal number at `from`, as strtod reads it but without the words "inf" and
// "nan" and hexadecimal forms, which no program writes. Returns where it ends, or
// nullptr when there is none.
const char* read_number(const char* from, double& value)
{
    const char* p = from;
    if (*p == '+' || *p == '-')
        ++p;
    // A digit must follow the sign, directly or after a point: "-.5" passes, while "-", "." and
    // "inf" do not. Looking at p[1] stays inside the string, because *p is a point there and not
    // the terminating zero.
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
        return nullptr;
    // Without this test strtod would read "0x10" as 16.
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X'))
        return nullptr;
    char* end = nullptr;
    value = std::strtod(from, &end);
    // A number too large for a double, such as 1e999, comes back as infinity and is refused here.
    if (end == from || !std::isfinite(value))
        return nullptr;
    return end;
}

// Takes the text between the first "<<" and the last ">>", so "<< Simple birth process >>" gives
// yulepath. The match is exact apart from the blanks around the title. The pointer refers to the
// constant table and stays valid for the whole run of plotrun.
const ProgramKind* kind_of_title(const std::string& line)
{
    std::size_t open = line.find("<<");
    std::size_t close = line.rfind(">>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return nullptr;
    // The subtraction cannot wrap around: a ">>" found after "<<" starts at least two characters
    // later.
    std::string inner = trimmed(line.substr(open + 2, close - open - 2));
    for (const ProgramKind& kind : KINDS)
        if (inner == kind.title)
            return &kind;
    return nullptr;
}

// The "label = number" pairs of one report line.
void read_pairs(const std::string& line, int number, std::vector<ReportValue>& values)
{
    std::size_t from = 0;
    while (true) {
        std::size_t equals = line.find('=', from);
        if (equals == std::string::npos)
            return;
        // The label is everything since the previous number. "Birth rate = 1.5  Death rate = 0.5"
        // first gives "Birth rate" with 1.5, and the search goes on behind 1.5, so the next label
        // is "Death rate". Punctuation behind a number would become part of the next label.
        std::string label = trimmed(line.substr(from, equals - from));
        const char* start = line.c_str() + equals + 1;
        while (*start == ' ' || *start == '\t')
            ++start;
        double value = 0.0;
        const char* end = read_number(start, value);
        // Without a number there is no place to continue from, so the rest of the line is dropped;
        // pairs already read from it stay.
        if (end == nullptr)
            return;
        if (!label.empty())
            values.push_back({label, value, number});
        from = static_cast<std::size_t>(end - line.c_str());
    }
}

} // namespace

std::span<const ProgramKind> program_kinds()
{
    // The span refers to static storage, so callers may keep it and pointers into it.
    return KINDS;
}

Problem read_report(const std::string& text, RunReport& run)
{
    // Clears what an earlier report left, so its values cannot satisfy the label check below.
    run = RunReport{};
    if (text.empty())
        return {2, "datax.dat, line 1: the report is empty"};
    std::vector<std::string> lines;
    // A last line without a line end is kept, and a final line end adds no empty line. As the text
    // is not empty, lines[0] exists.
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    run.program = kind_of_title(lines[0]);
    if (run.program == nullptr)
        return {2, "datax.dat, line 1: not the title of a report of the suite's programs"};
    for (std::size_t i = 1; i < lines.size(); ++i)
        read_pairs(lines[i], static_cast<int>(i + 1), run.values);
    // Guarantees that a later run_value for one of the program's answers finds a number from the
    // report.
    for (const char* label : run.program->answers)
        if (!has_value(run, label))
            return {2, std::string("datax.dat, line ") + std::to_string(lines.size()) + ": the " +
                           run.program->name + " report ends without a number for \"" + label + "\""};
    return {};
}

Problem take_answers(const std::string& text, RunReport& run)
{
    std::vector<double> answers;
    const char* p = text.c_str();
    int item = 0;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (*p == '\0')
            break;
        ++item;
        double value = 0.0;
        const char* end = read_number(p, value);
        // The number must be followed by a blank or the end of the text, so "1.5abc" and "1,5" are
        // refused as a whole instead of being read up to the odd character.
        if (end == nullptr || !(*end == '\0' || *end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
            return {2, "answers.txt, item " + std::to_string(item) + ": not a number"};
        answers.push_back(value);
        p = end;
    }
    // Checked before the comparison, which uses one index for both the answers and the labels.
    if (answers.size() != run.program->answers.size())
        return {2, "answers.txt holds " + std::to_string(answers.size()) + " answers; " + run.program->name +
                       " asks for " + std::to_string(run.program->answers.size())};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const char* label = run.program->answers[i];
        // The reports round reals to at most two or three decimals; a larger difference
        // means the answers belong to another run.
        double shown = run_value(run, label);
        // Rounding to two decimals moves a number by up to 0.005; the rest is slack for binary
        // fractions, and the relative term grows with large values. An answer of 0.333 shown as
        // 0.33 differs by 0.003 and passes, while 0.333 against 0.34 differs by 0.007 and does
        // not. The negated <= also refuses a NaN.
        if (!(std::fabs(answers[i] - shown) <= 0.0051 + 1e-9 * std::fabs(shown)))
            return {2, "answers.txt, item " + std::to_string(i + 1) + ": does not agree with \"" + label +
                           "\" in datax.dat"};
    }
    // Nothing is replaced until all answers have agreed, so a failure leaves the run with the
    // report's own numbers. Each pair carrying the label is updated, not just the first.
    for (std::size_t i = 0; i < answers.size(); ++i)
        for (ReportValue& value : run.values)
            if (value.label == run.program->answers[i])
                value.value = answers[i];
    run.exact = true;
    return {};
}

bool has_value(const RunReport& run, const std::string& label)
{
    for (const ReportValue& value : run.values)
        if (value.label == label)
            return true;
    return false;
}

// When a label occurs more than once the first pair in report order wins. The caller's `missing`
// comes back for an unknown label, so has_value is the way to tell absence from a number that
// happens to equal it.
double run_value(const RunReport& run, const std::string& label, double missing)
{
    for (const ReportValue& value : run.values)
        if (value.label == label)
            return value.value;
    return missing;
}
