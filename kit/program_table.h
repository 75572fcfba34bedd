#pragma once
// What a program says about itself: its name, what it simulates, the answers of its
// dialogue in order and the files it writes. The dialogue asks from these prompts, the
// refusals name their answers from them, and "--help" and "--describe" are written from
// them, so none of them can drift apart; the tools, the tests and the fuzzer read
// "--describe" rather than keep a copy. Plain data and the names formed from it: no part
// of the kit above it is known here.

#include <cstddef>
#include <span>

enum class AnswerKind {
    real,             // a double-precision real
    single,           // a single-precision real
    integer,          // a 32-bit integer
    law_without_p1,   // p(0), p(2), p(3): three reals, p(1) fixed at 0
    law_with_p1,      // p(0) to p(3): four reals
};

struct Prompt {
    const char* text;  // as written on the console; for a law, what the law is for
    AnswerKind kind;
    char letter;       // a law's letter: its prompts are "p(0)=" and so on
    const char* key;   // the answer's stable short name: the same quantity has the same
                       // key in every program (the published key table)
    // How the run report labels the answer where that differs from its display name
    // (nullptr where the report uses the name).
    const char* report_label = nullptr;
};

// How a file's lines are laid out, which tells a reader how to check and draw it.
enum class FileShape {
    report,         // "datax.dat": the title, then a line for every answer and derived value
    record,         // "run.json": the run record
    staircase_path, // time 0 and the size, then two lines per jump: the size before and after
    scaled_path,    // the same staircase of normalised sizes
    event_path,     // time 0 and the size, then one line per event: the size after it
    grid_average,   // time 0 and the initial size, then each of the 10000 grid times
    alive_average,  // the same, ending before the first grid time no sample is alive at
    ending_times,   // one time per line: the samples that ended that way
    sizes,          // one size per line
    lifetimes,      // one age or remaining lifetime per line
};

// What a column's numbers are: integers (sizes, written "%d") or reals.
enum class ColumnKind { unset, integer, real };

constexpr int MAX_COLUMNS = 2;

// A file a run writes: its name, what it holds, the names of its columns (separated by
// tabs; empty for the run report and the record), its shape and the kind of each column.
struct ResultFile {
    const char* name;
    const char* holds;
    const char* columns;
    FileShape shape;
    ColumnKind kinds[MAX_COLUMNS];
};

// The number of the file's columns, as its column names count them.
constexpr int column_count(const ResultFile& file)
{
    int count = file.columns[0] == '\0' ? 0 : 1;
    for (const char* c = file.columns; *c != '\0'; ++c)
        count += *c == '\t' ? 1 : 0;
    return count;
}

// A staircase path: two lines at each jump, both at its time.
constexpr bool is_staircase(const ResultFile& file)
{
    return file.shape == FileShape::staircase_path || file.shape == FileShape::scaled_path;
}

// The three families of models, as the suite's folders group them.
enum class Family { birthdeath, markov, lifespan };

// What a sweep's table gives for each run beside its answers, computed from its files:
// the end of a path, the final size of an event path, the count, share and mean time of
// the samples that died out (and, for both endings, of the epidemics), the samples alive
// at T, the grid average at T, and with it the average of the survivors.
enum class Headline { path, final_size, dieout, fate, limit, grid, twolaw };

struct Program {
    const char* name;
    const char* summary;                    // one line: what it simulates
    Family family;
    // The run report's title line, as "datax.dat" starts with it, and the subtitle line
    // that follows it in some reports (nullptr where there is none); a blank line follows.
    const char* title;
    const char* subtitle = nullptr;
    Headline headline;
    std::span<const Prompt* const> answers; // in the order asked, the seed last
    std::span<const ResultFile> files;      // in the order written, "datax.dat" first
    bool console_items;                     // writes an item per sample to the console
};

// The most answers a dialogue asks.
constexpr std::size_t MAX_ANSWERS = 16;
// One answer: a whitespace-separated item, read whole. Longer items are kept only in
// part, to be shown in the message that refuses them.
constexpr std::size_t ITEM_CHARS = 512;

// The seed, the last answer of every dialogue, and the number of samples of the
// many-sample programs.
inline constexpr Prompt SEED_PROMPT{" Random number seed (any integer) = ", AnswerKind::integer, '\0', "seed"};
inline constexpr Prompt SAMPLES_PROMPT{" Samples = ", AnswerKind::integer, '\0', "S"};

// The run record, written by every run that ends well after the program's own files and
// listed last in its description.
inline constexpr ResultFile RUN_RECORD_FILE{
    "run.json", "the run record: every answer as read and as used, the seed, the files written and the notes", "",
    FileShape::record, {}};

// The run report, the first file of every run, and the files several programs share.
inline constexpr ResultFile REPORT_FILE{"datax.dat", "the run report: every answer and derived value", "",
                                       FileShape::report, {}};
inline constexpr ResultFile STAIRCASE_PATH_FILE{"samplex.dat", "one sample path, two lines at each jump",
                                                "time\tsize", FileShape::staircase_path,
                                                {ColumnKind::real, ColumnKind::integer}};
inline constexpr ResultFile EVENT_PATH_FILE{"samplex.dat", "one sample path, a line at each event: the size after it",
                                            "time\tsize", FileShape::event_path,
                                            {ColumnKind::real, ColumnKind::integer}};
inline constexpr ResultFile EXTINCTION_FILE{"extinctx.dat", "the extinction time of each sample that died out",
                                            "extinction time", FileShape::ending_times, {ColumnKind::real}};
// The first line holds the initial size as an integer, the grid times' lines the means.
inline constexpr ResultFile AVERAGE_FILE{"averagex.dat",
                                         "the mean size over the samples: the initial size, then each grid time",
                                         "time\tmean size", FileShape::grid_average,
                                         {ColumnKind::real, ColumnKind::real}};
inline constexpr ResultFile SIZES_FILE{"distx.dat", "the size at the observation time of each sample", "size",
                                       FileShape::sizes, {ColumnKind::integer}};
inline constexpr ResultFile REMAINING_FILE{"liferemainx.dat",
                                           "the remaining lifetime of each individual alive at the end",
                                           "remaining lifetime", FileShape::lifetimes, {ColumnKind::real}};
inline constexpr ResultFile AGE_FILE{"agex.dat", "the age of each individual alive at the end, in the same order",
                                     "age", FileShape::lifetimes, {ColumnKind::real}};

// The ways every run ends, as "--help" and "--describe" tell them.
struct ExitStatus {
    const char* status;
    const char* means;
};
inline constexpr ExitStatus EXIT_STATUSES[] = {
    {"0", "the run finished"},
    {"1", "a file could not be written, or another run is writing in the folder"},
    {"2", "an answer could not be read or is outside its range"},
    {"128+N", "stopped by signal N"},
};

constexpr bool is_law(const Prompt& prompt)
{
    return prompt.kind == AnswerKind::law_without_p1 || prompt.kind == AnswerKind::law_with_p1;
}

// The items of a law answer, in the order asked: p(0), p(2), p(3) without p(1), p(0) to
// p(3) with it; one for any other answer.
constexpr int answer_items(const Prompt& prompt)
{
    return prompt.kind == AnswerKind::law_with_p1 ? 4 : prompt.kind == AnswerKind::law_without_p1 ? 3 : 1;
}

// The number of offspring whose probability item `item` of a law answer is.
constexpr int law_entry_of_item(const Prompt& law, int item)
{
    return law.kind == AnswerKind::law_without_p1 && item > 0 ? item + 1 : item;
}

// A law item's name, "p(2)".
struct ItemName {
    char text[8];
};
ItemName law_item_name(const Prompt& law, int item);

// The value a prompt asks for, as messages and the usage name it: the prompt without
// its leading blanks, its closing "=" and its hint in parentheses; for a law, what the
// law is for.
struct DisplayName {
    char text[128];
};
DisplayName display_name(const Prompt& prompt);

// The texts of the table's kinds as "--describe" and "--help" write them.
const char* family_name(Family family);     // "birthdeath"
const char* family_heading(Family family);  // "Birth and birth–death processes"
const char* kind_name(const Prompt& prompt); // "real", "single", "integer" or "law"
const char* shape_name(FileShape shape);    // "staircase_path"
const char* column_kind_name(ColumnKind kind);
const char* headline_name(Headline headline);

// What an answer is, in words: "a real number", or for a law "three real numbers; p(1) is
// 0 and p(4) what remains".
struct KindText {
    char text[96];
};
KindText kind_text(const Prompt& prompt);

// A column runs.tsv gives for a program's runs beside its answers: its name, what it
// holds, and whether it is a count (an integer) or a real.
struct HeadlineColumn {
    const char* name;
    const char* holds;
    ColumnKind kind;
};

// The columns runs.tsv gives for a program's runs beside its answers, in order.
std::span<const HeadlineColumn> headline_columns(Headline headline);
