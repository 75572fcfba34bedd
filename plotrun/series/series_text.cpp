/*
 * Writes a drawing as blocks of lines, gathered in a list and joined only at the end, where one
 * extra line end between two blocks makes the blank line. Each picture is followed by its series
 * and then its notes; the notes on the whole folder come last.
 */
#include <cstdio>

#include "series.h"

namespace plot {

namespace {

std::string number(double value)
{
    // 17 significant digits read back as the same double (0.1 becomes 0.10000000000000001); the
    // longest such text has 24 characters and fits.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A field of the tables holds no tab and no line end.
std::string field(const std::string& text)
{
    std::string clean = text;
    for (char& c : clean)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return clean;
}

} // namespace

std::string series_text(const Drawing& drawing)
{
    std::vector<std::string> blocks;
    for (const Picture& picture : drawing.pictures) {
        std::string title = picture.title + (picture.subtitle.empty() ? "" : "; " + picture.subtitle);
        blocks.push_back("picture\t" + field(picture.file) + "\t" + field(title) + "\t" + field(picture.xlabel) +
                         "\t" + field(picture.ylabel) + "\n");
        for (const Series& series : picture.series) {
            // The role decides the third column, not the look, so error bars with the band role
            // get low and high too. Such a series needs `high` as long as x.
            bool band = series.role == Role::band;
            std::string block = "series\t" + field(picture.file) + "\t" + role_name(series.role) + "\t" +
                                field(series.label) + "\n" + (band ? "x\tlow\thigh\n" : "x\ty\n");
            // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal
            // joined to a temporary string.
            for (std::size_t i = 0; i < series.x.size(); ++i) {
                block += number(series.x[i]) + "\t" + number(series.y[i]);
                if (band) {
                    block += '\t';
                    block += number(series.high[i]);
                }
                block += '\n';
            }
            blocks.push_back(block);
        }
        std::string notes;
        if (!picture.empty.empty())
            notes += "note\t" + field(picture.file) + "\t" + field(picture.empty) + "\n";
        for (const std::string& note : picture.notes)
            notes += "note\t" + field(picture.file) + "\t" + field(note) + "\n";
        if (!notes.empty())
            blocks.push_back(notes);
    }
    std::string notes;
    // A folder note's file is taken from its first word; a note without a space is used whole,
    // since find then returns npos.
    for (const std::string& note : drawing.notes)
        notes += "note\t" + field(note.substr(0, note.find(' '))) + "\t" + field(note) + "\n";
    if (!notes.empty())
        blocks.push_back(notes);
    std::string text;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        text += (i == 0 ? "" : "\n") + blocks[i];
    return text;
}

} // namespace plot
