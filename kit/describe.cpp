/*
 * Builds the JSON description of one program by appending to a Text, from the opening brace to the
 * closing one. write_description goes through the table in a fixed order and hands each answer and
 * result file to a helper, which writes one object and leaves the comma and line end after it to
 * the caller. Free text from the table goes through add_json_string; names of kinds, families and
 * shapes are put between quotes as they stand, so they must hold nothing that JSON escapes.
 */
#include "describe.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#ifndef SUITE_VERSION
#error "SUITE_VERSION is set once, as the CMake project's version"
#endif

namespace {

// Members that do not apply are left out, not written as null: "report_label" without a label,
// "letter" and "items" for an answer that is not a law.
void describe_answer(Text& to, const Prompt& prompt)
{
    add(to, "    {\"key\": ");
    add_json_string(to, prompt.key);
    add(to, ", \"name\": ");
    add_json_string(to, display_name(prompt).text);
    add(to, ", \"prompt\": ");
    add_json_string(to, prompt.text);
    add(to, ", \"kind\": \"%s\"", kind_name(prompt));
    if (prompt.report_label != nullptr) {
        add(to, ", \"report_label\": ");
        add_json_string(to, prompt.report_label);
    }
    if (is_law(prompt)) {
        add(to, ", \"letter\": \"%c\", \"items\": [", prompt.letter);
        for (int item = 0; item < answer_items(prompt); ++item)
            add(to, "%s\"%s\"", item == 0 ? "" : ", ", law_item_name(prompt, item).text);
        add(to, "]");
    }
    add(to, ", \"kind_text\": ");
    add_json_string(to, kind_text(prompt).text);
    add(to, "}");
}

void describe_file(Text& to, const ResultFile& file)
{
    add(to, "    {\"name\": ");
    add_json_string(to, file.name);
    add(to, ", \"holds\": ");
    add_json_string(to, file.holds);
    add(to, ", \"columns\": [");
    // The column names are separated by tabs.
    const char* from = file.columns;
    // For "n\tsize" the first pass finds the tab at 1, writes "n" and steps past the tab; the
    // second finds none and takes the remaining 4 characters. An empty string gives an empty
    // array, and a tab at the very end adds no empty column.
    while (*from != '\0') {
        const char* tab = std::strchr(from, '\t');
        std::size_t length = tab == nullptr ? std::strlen(from) : static_cast<std::size_t>(tab - from);
        char column[128];
        // The copy gives the name its own end, since the table's string runs on past the tab; a
        // name longer than 127 bytes is cut.
        std::snprintf(column, sizeof column, "%.*s", static_cast<int>(length), from);
        if (from != file.columns)
            add(to, ", ");
        add_json_string(to, column);
        from += length;
        if (*from == '\t')
            ++from;
    }
    add(to, "], \"staircase\": %s, \"shape\": \"%s\", \"column_kinds\": [", is_staircase(file) ? "true" : "false",
        shape_name(file.shape));
    // Reads file.kinds by column number, so it needs an entry for every column that column_count
    // reports.
    for (int column = 0; column < column_count(file); ++column)
        add(to, "%s\"%s\"", column == 0 ? "" : ", ", column_kind_name(file.kinds[column]));
    add(to, "]}");
}

} // namespace

void write_description(Text& to, const Program& program)
{
    add(to, "{\n  \"name\": ");
    add_json_string(to, program.name);
    add(to, ",\n  \"version\": \"%s\",\n  \"summary\": ", SUITE_VERSION);
    add_json_string(to, program.summary);
    add(to, ",\n  \"family\": \"%s\",\n  \"family_heading\": ", family_name(program.family));
    add_json_string(to, family_heading(program.family));
    add(to, ",\n  \"title\": ");
    add_json_string(to, program.title);
    if (program.subtitle != nullptr) {
        add(to, ",\n  \"subtitle\": ");
        add_json_string(to, program.subtitle);
    }
    add(to, ",\n  \"headline\": \"%s\",\n  \"headlines\": [", headline_name(program.headline));
    // This span feeds both "headlines", the names alone, and "headline_columns", so entry i is the
    // same column in both.
    std::span<const HeadlineColumn> headlines = headline_columns(program.headline);
    for (std::size_t i = 0; i < headlines.size(); ++i)
        add(to, "%s\"%s\"", i == 0 ? "" : ", ", headlines[i].name);
    add(to, "],\n  \"headline_columns\": [\n");
    for (std::size_t i = 0; i < headlines.size(); ++i) {
        add(to, "    {\"name\": ");
        add_json_string(to, headlines[i].name);
        add(to, ", \"holds\": ");
        add_json_string(to, headlines[i].holds);
        add(to, ", \"kind\": \"%s\"}%s\n", column_kind_name(headlines[i].kind), i + 1 < headlines.size() ? "," : "");
    }
    add(to, "  ],\n  \"answers\": [\n");
    for (std::size_t i = 0; i < program.answers.size(); ++i) {
        describe_answer(to, *program.answers[i]);
        add(to, "%s\n", i + 1 < program.answers.size() ? "," : "");
    }
    add(to, "  ],\n  \"files\": [\n");
    // The comma here needs no test for the last file, because the run record always follows as the
    // final entry.
    for (const ResultFile& file : program.files) {
        describe_file(to, file);
        add(to, ",\n");
    }
    describe_file(to, RUN_RECORD_FILE);
    add(to, "\n");
    add(to, "  ],\n  \"console_items\": %s,\n", program.console_items ? "true" : "false");
    add(to, "  \"exit_statuses\": [\n");
    for (std::size_t i = 0; i < std::size(EXIT_STATUSES); ++i) {
        // A status of digits alone is a number; "128+N" stands for many.
        const char* status = EXIT_STATUSES[i].status;
        // strspn gives the length of the leading digits: for "2" it is 1, where the string ends,
        // so the status is written bare; for "128+N" it is 3, where "+" stands, so it is quoted.
        bool number = status[std::strspn(status, "0123456789")] == '\0';
        add(to, "    {\"status\": %s%s%s, \"means\": ", number ? "" : "\"", status, number ? "" : "\"");
        add_json_string(to, EXIT_STATUSES[i].means);
        add(to, "}%s\n", i + 1 < std::size(EXIT_STATUSES) ? "," : "");
    }
    add(to, "  ]\n}\n");
}
