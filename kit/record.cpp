/*
 * Gathers a run's answers in one static record and turns them into the JSON text of the run
 * record. A real, single or integer answer takes a slot of its own, while the probabilities of a
 * law collect in one slot until record_law closes it with the law as used. The seed marks the
 * record complete. write_run_record then formats everything into one buffer and hands it over in a
 * single write, so it has to come after the dialogue and once the sizes of the run's other files
 * are known.
 */
#include "record.h"

#include <cstring>

#include "failure.h"
#include "data_file.h"
#include "program_table.h"
#include "text.h"

namespace {

constexpr int MAX_LAW_ENTRIES = 5;
// Significant digits that read back to the same bits.
constexpr int DOUBLE_DIGITS = 17;
constexpr int SINGLE_DIGITS = 9;

// The prompt's kind decides which fields count: `integer` for an integer, `value` for the other
// kinds, and `law` only up to `law_entries`.
struct RecordedAnswer {
    const Prompt* prompt;
    int items;
    char item[MAX_LAW_ENTRIES][ITEM_CHARS + 1];
    double value[MAX_LAW_ENTRIES]; // a real, a single-precision value widened exactly, or a law's entries
    std::int32_t integer;
    double law[MAX_LAW_ENTRIES];
    int law_entries;
};

struct Record {
    const char* program;
    const char* version;
    RecordedAnswer answers[MAX_ANSWERS];
    int count;
    bool seed_read;
    std::int32_t seed;
};

// Static storage starts zeroed, so no answer and no seed are held before the first call. Prompts,
// the program name and the version are kept as pointers and must live until the record is written.
Record record;

// A new answer of `prompt`, or the law answer it continues.
RecordedAnswer* answer_for(const Prompt& prompt, bool continues)
{
    // A law's items come one call at a time. They join the last answer while it has the same
    // prompt, compared by address, and its law is not yet filled in; after record_law the same
    // prompt would open a new answer.
    if (continues && record.count > 0 && record.answers[record.count - 1].prompt == &prompt &&
        record.answers[record.count - 1].law_entries == 0)
        return &record.answers[record.count - 1];
    // With all 16 slots taken the callers get nullptr and leave the answer out.
    if (static_cast<std::size_t>(record.count) == MAX_ANSWERS)
        return nullptr;
    RecordedAnswer* answer = &record.answers[record.count++];
    answer->prompt = &prompt;
    answer->items = 0;
    answer->law_entries = 0;
    return answer;
}

void keep_item(RecordedAnswer& answer, const char* item, double value)
{
    if (answer.items == MAX_LAW_ENTRIES)
        return;
    // strncpy writes no terminator when the item fills all 512 characters, so the extra byte is
    // set by hand.
    std::strncpy(answer.item[answer.items], item, ITEM_CHARS);
    answer.item[answer.items][ITEM_CHARS] = '\0';
    answer.value[answer.items] = value;
    answer.items = answer.items + 1;
}

void add_value(Text& to, const RecordedAnswer& answer, int i)
{
    switch (answer.prompt->kind) {
    case AnswerKind::integer:
        add(to, "%d", answer.integer);
        return;
    case AnswerKind::single:
        // Nine digits suffice because the value began as a float: 0.1f, widened to
        // 0.10000000149..., is written as 0.100000001 and reads back to the same float.
        add_json_real(to, answer.value[i], SINGLE_DIGITS);
        return;
    default:
        add_json_real(to, answer.value[i], DOUBLE_DIGITS);
    }
}

void add_answer(Text& to, const RecordedAnswer& answer)
{
    add(to, "    {\"key\": ");
    add_json_string(to, answer.prompt->key);
    add(to, ", \"prompt\": ");
    add_json_string(to, answer.prompt->text);
    if (!is_law(*answer.prompt)) {
        add(to, ", \"item\": ");
        add_json_string(to, answer.item[0]);
        add(to, ", \"value\": ");
        add_value(to, answer, 0);
        add(to, "}");
        return;
    }
    add(to, ", \"item\": [");
    for (int i = 0; i < answer.items; ++i) {
        add(to, "%s", i == 0 ? "" : ", ");
        add_json_string(to, answer.item[i]);
    }
    // For a law without p(1), items 0.5, 0.25 and 0.125 give three values here, and "law" below
    // gives all five entries: 0.5, 0, 0.25, 0.125, 0.125.
    add(to, "], \"value\": [");
    for (int i = 0; i < answer.items; ++i) {
        add(to, "%s", i == 0 ? "" : ", ");
        add_value(to, answer, i);
    }
    add(to, "], \"law\": [");
    for (int i = 0; i < answer.law_entries; ++i) {
        add(to, "%s", i == 0 ? "" : ", ");
        add_json_real(to, answer.law[i], DOUBLE_DIGITS);
    }
    add(to, "]}");
}

} // namespace

void record_program(const char* name, const char* version)
{
    record.program = name;
    record.version = version;
}

void record_real(const Prompt& prompt, const char* item, double value)
{
    if (RecordedAnswer* answer = answer_for(prompt, false))
        keep_item(*answer, item, value);
}

void record_single(const Prompt& prompt, const char* item, float value)
{
    record_real(prompt, item, static_cast<double>(value));
}

void record_integer(const Prompt& prompt, const char* item, std::int32_t value)
{
    if (RecordedAnswer* answer = answer_for(prompt, false)) {
        keep_item(*answer, item, 0.0);
        answer->integer = value;
    }
    // The seed is recognised by the address of the shared prompt, so a copy of SEED_PROMPT would
    // not complete the record. This stands outside the slot test, so the seed is kept even when no
    // slot is left.
    if (&prompt == &SEED_PROMPT) {
        record.seed_read = true;
        record.seed = value;
    }
}

void record_law_entry(const Prompt& law, const char* item, double value)
{
    if (RecordedAnswer* answer = answer_for(law, true))
        keep_item(*answer, item, value);
}

void record_law(const Prompt& law, const double* p, int count)
{
    RecordedAnswer* answer = answer_for(law, true);
    if (answer == nullptr)
        return;
    for (int i = 0; i < count && i < MAX_LAW_ENTRIES; ++i)
        answer->law[i] = p[i];
    answer->law_entries = count < MAX_LAW_ENTRIES ? count : MAX_LAW_ENTRIES;
}

bool record_complete()
{
    return record.seed_read;
}

void write_run_record(DataFile& file, std::span<const RecordedFile> files)
{
    // The longest items are a few hundred characters: the whole record fits.
    static TextBuffer<1 << 16> to;
    // The buffer is static and would otherwise still hold the text of an earlier call.
    to.used = 0;
    add(to, "{\n  \"program\": ");
    add_json_string(to, record.program);
    add(to, ",\n  \"version\": ");
    add_json_string(to, record.version);
    add(to, ",\n  \"answers\": [\n");
    for (int i = 0; i < record.count; ++i) {
        add_answer(to, record.answers[i]);
        add(to, "%s\n", i + 1 < record.count ? "," : "");
    }
    add(to, "  ],\n  \"seed\": %d,\n  \"files\": [\n", record.seed);
    for (std::size_t i = 0; i < files.size(); ++i) {
        add(to, "    {\"name\": ");
        add_json_string(to, files[i].name);
        add(to, ", \"bytes\": %lld}%s\n", files[i].bytes, i + 1 < files.size() ? "," : "");
    }
    add(to, "  ],\n  \"notes\": [");
    std::span<const char* const> notes = held_notes();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        add(to, "%s\n    ", i == 0 ? "" : ",");
        add_json_string(to, notes[i]);
    }
    // Without notes the list closes on its own line as []; with notes the bracket goes on a new
    // line.
    add(to, "%s]\n}\n", notes.empty() ? "" : "\n  ");
    write_to(file, "%s", to.data);
}
